#pragma once

#include "app/settings_state.h"
#include "core/network/request_log.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Scope;

namespace diagnostics {

struct HistoryFacts
{
    qint64 fileBytes = 0;
    std::optional<qint64> firstMs; // the hub's first and last sample, when it has any
    std::optional<qint64> lastMs;
    QString state;                 // "on" or why it is off
};

// Everything a support bundle is made of, gathered from the running console.
struct BundleInputs
{
    QString appVersion;
    QString qtVersion;
    QString system;                 // OS name and kernel
    QString apiBaseUrl;
    std::optional<QString> hubId;
    SettingsState settings;
    QList<RequestRecord> requests;
    QStringList logLines;
    std::optional<QJsonObject> summary; // as received
    std::optional<QJsonObject> oracle;  // as received
    std::optional<HistoryFacts> history;
    // Removed from every file wherever they appear: the session token, the
    // application key. E-mail addresses are masked as well, wherever found.
    QStringList secrets;
};

struct BundleFile
{
    QString name;
    QByteArray bytes;
};

// The files of the bundle, each already scrubbed.
QList<BundleFile> bundleFiles(const BundleInputs &inputs);

// "d***@kelvora.example": the first letter and the domain.
QString maskEmail(const QString &email);
// The text with each secret replaced by "[redacted]" and each e-mail
// address masked.
QString scrub(QString text, const QStringList &secrets);

// Writes the files as one zip archive, atomically: the file at `path`
// appears only when complete. False with a reason in the user's words.
bool writeZip(const QString &path, const QList<BundleFile> &files, QString *error);

// What the running console holds now, read from its cells (the history
// facts are filled by the caller, who may wait for the store).
BundleInputs gatherInputs(Scope &scope);

// "kelvora-diagnostics-20261217-1002.zip"
QString suggestedFileName(const QDateTime &now);

} // namespace diagnostics
