/*
 * Builds the support archive in three steps: gatherInputs copies the console's current state out
 * of its cells, bundleFiles turns that copy into named text files, and writeZip stores them on
 * disk. Each file passes through scrub with the secrets collected in the first step, so a secret
 * missing from BundleInputs is not redacted. History facts have to be added between the first two
 * steps; without them history.txt is left out.
 */
#include "app/diagnostics_bundle.h"

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/diagnostics_providers.h"
#include "app/providers/repository_providers.h"
#include "build_settings.h"
#include "core/logging/log_book.h"
#include "core/state/scope.h"
#include "core/storage/zip_archive.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

namespace diagnostics {

namespace {

// Whole seconds in UTC with a trailing Z: 1500 gives 1970-01-01T00:00:01Z.
QString isoOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

QByteArray payloadFile(const QString &hub, const QJsonObject &json)
{
    const QJsonObject wrapped{{QStringLiteral("hub"), hub}, {QStringLiteral("received"), json}};
    return QJsonDocument(wrapped).toJson(QJsonDocument::Indented);
}

QByteArray settingsFile(const SettingsState &s)
{
    // The autonomy level is written as a bare number, so reading it needs the numbering of its
    // type.
    const QJsonObject json{
        {QStringLiteral("pollingSeconds"), s.pollingSeconds},
        {QStringLiteral("offlineMode"), s.offlineMode},
        {QStringLiteral("aiEnabled"), s.aiEnabled},
        {QStringLiteral("autonomyLevel"), static_cast<int>(s.autonomyLevel)},
        {QStringLiteral("advancedMode"), s.advancedMode},
        {QStringLiteral("keepInTray"), s.keepInTray},
        {QStringLiteral("notifications"), s.notifications},
    };
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

QString aboutText(const BundleInputs &in)
{
    QStringList lines{
        QStringLiteral("Kelvora Desktop %1").arg(in.appVersion),
        QStringLiteral("Qt %1").arg(in.qtVersion),
        QStringLiteral("System: %1").arg(in.system),
        QStringLiteral("API: %1").arg(in.apiBaseUrl),
        QStringLiteral("Hub: %1").arg(in.hubId.value_or(QStringLiteral("none selected"))),
        QStringLiteral("Written: %1").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString historyText(const HistoryFacts &facts)
{
    QStringList lines{QStringLiteral("State: %1").arg(facts.state),
                      QStringLiteral("File size: %1 bytes").arg(facts.fileBytes)};
    // Both ends are needed for a range; with only one of them set the file says none.
    if (facts.firstMs && facts.lastMs)
        lines << QStringLiteral("This hub's samples: %1 to %2").arg(isoOf(*facts.firstMs), isoOf(*facts.lastMs));
    else
        lines << QStringLiteral("This hub's samples: none");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString maskEmail(const QString &email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

QString scrub(QString text, const QStringList &secrets)
{
    // Secrets go before addresses, since one that contains an address would no longer match once
    // that part was masked. Empty entries are skipped because replacing an empty string would put
    // the marker between all the characters.
    for (const QString &secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("[redacted]"));
    // The domain needs at least one dot, so root@localhost stays as it is.
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+)"));
    QString out;
    qsizetype from = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += maskEmail(match.captured());
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QList<BundleFile> bundleFiles(const BundleInputs &in)
{
    QList<BundleFile> files;
    // Adding a file through here is what gets it scrubbed; appending to the list directly would
    // bypass that. The JSON files are decoded to text first for the same reason.
    const auto add = [&](const QString &name, const QString &text) {
        files.append({name, scrub(text, in.secrets).toUtf8()});
    };
    add(QStringLiteral("about.txt"), aboutText(in));
    add(QStringLiteral("settings.json"), QString::fromUtf8(settingsFile(in.settings)));
    QStringList requests;
    for (const RequestRecord &record : in.requests)
        requests << RequestLog::describe(record);
    add(QStringLiteral("requests.txt"), requests.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    add(QStringLiteral("log.txt"), in.logLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (in.summary)
        add(QStringLiteral("summary.json"), QString::fromUtf8(payloadFile(in.hubId.value_or(QString()), *in.summary)));
    if (in.oracle)
        add(QStringLiteral("oracle.json"), QString::fromUtf8(payloadFile(in.hubId.value_or(QString()), *in.oracle)));
    if (in.history)
        add(QStringLiteral("history.txt"), historyText(*in.history));
    return files;
}

bool writeZip(const QString &path, const QList<BundleFile> &files, QString *error)
{
    QList<zip_archive::Entry> entries;
    for (const BundleFile &file : files)
        entries.append({file.name, file.bytes});
    const QByteArray archive = zip_archive::make(entries, QDateTime::currentDateTime());
    QSaveFile out(path);
    // The order matters: commit runs only after a complete write, and it alone puts the file at
    // the path. On an earlier failure the temporary file is dropped and a file already there
    // stays. The error pointer must not be null; it is set only on failure.
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

BundleInputs gatherInputs(Scope &scope)
{
    BundleInputs in;
    const AppEnv env = scope.read(appEnvProvider);
    in.appVersion = QString::fromUtf8(build_settings::appVersion);
    in.qtVersion = QString::fromLatin1(qVersion());
    in.system = QStringLiteral("%1 (%2 %3)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                                 QSysInfo::kernelVersion());
    in.apiBaseUrl = env.apiBaseUrl;
    in.hubId = scope.read(selectedDeviceIdProvider);
    in.settings = scope.read(settingsProvider);
    in.requests = scope.read(requestLogProvider)->records();
    if (const LogBook *book = LogBook::current())
        in.logLines = book->lines();
    const std::shared_ptr<ReceivedPayloads> received = scope.read(receivedPayloadsProvider);
    // Only what belongs to the selected hub: a bundle names one hub.
    if (received->summary && in.hubId && received->summary->hub == *in.hubId)
        in.summary = received->summary->json;
    if (received->oracle && in.hubId && received->oracle->hub == *in.hubId)
        in.oracle = received->oracle->json;
    in.secrets << env.appKey;
    // The session may hold no value yet, for example while it is being restored; then there is no
    // token to add. A token is taken even without an account beside it.
    const AsyncValue<AuthSessionState> session = scope.read(authControllerProvider);
    if (const AuthSessionState *state = session.valuePtr(); state && state->token)
        in.secrets << *state->token;
    return in;
}

QString suggestedFileName(const QDateTime &now)
{
    // Precise to the minute, so two bundles within the same minute are offered the same name.
    return QStringLiteral("kelvora-diagnostics-%1.zip").arg(now.toString(QStringLiteral("yyyyMMdd-HHmm")));
}

} // namespace diagnostics
