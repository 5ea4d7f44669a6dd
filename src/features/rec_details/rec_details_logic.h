#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// Rules of the recommendation detail page. The three kinds (sell, store,
// shift) differ only in the data of one table; everything else is shared.
namespace rec_details {

// One entry of a control map, kept in the order it is shown.
struct ControlEntry
{
    QString key;
    QJsonValue value;

    bool operator==(const ControlEntry &) const = default;
};
using ControlEntries = QList<ControlEntry>;

struct Kind
{
    QString name;       // "sell", "store", "shift"
    QString actionWord; // "SELL", …
    ControlEntries defaultControl;
    QStringList telemetryKeys; // in the order shown
};

// The kind of that name; nullptr for any other name.
const Kind *kindNamed(const QString &name);

// The AI map's "ai_advice" when it is an object (its entries in Qt's key
// order), else the kind's default control in the table's order.
ControlEntries controlFor(const Kind &kind, const QJsonObject &ai);

// When Apply sends the AI's advice rather than the page's own control, the
// line that says so, naming the advice's "action" where it has one; empty
// otherwise.
QString adviceNote(const QJsonObject &ai);
// The entries as the object that is sent.
QJsonObject controlObject(const ControlEntries &entries);

// "ai_safety_reason" when its text form is not blank, else "ai_status"
// under the same rule, else "—". The text is returned untrimmed.
QString whyText(const QJsonObject &ai);

// A telemetry value as shown: "—" when absent, null or blank text,
// otherwise its text form.
QString dash(const QJsonValue &value);

} // namespace rec_details
