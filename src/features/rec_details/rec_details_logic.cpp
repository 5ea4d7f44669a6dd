/*
 * Picks the control payload and the texts of a recommendation page from the hub's AI map and one
 * fixed table of kinds. A kind is looked up by name, then controlFor chooses between the AI's
 * advice and that kind's default, and controlObject turns the chosen entries into JSON. adviceNote
 * tests the same "ai_advice" condition as controlFor, so the two must change together or the note
 * will not match what is sent.
 */
#include "features/rec_details/rec_details_logic.h"

#include "models/json_helpers.h"

namespace rec_details {

namespace {

const QString kDash = QStringLiteral("—");

// Built on the first call and constant afterwards, so the pointers that kindNamed hands out into
// it stay valid while the program runs.
const QList<Kind> &kinds()
{
    static const QList<Kind> table = {
        {QStringLiteral("sell"),
         QStringLiteral("SELL"),
         {{QStringLiteral("mode"), QStringLiteral("normal")},
          {QStringLiteral("export_limit_w"), 0},
          {QStringLiteral("reason"), QStringLiteral("user_apply_sell")}},
         {QStringLiteral("power_w"), QStringLiteral("pv_w"), QStringLiteral("import_w"), QStringLiteral("export_w"),
          QStringLiteral("battery_soc")}},
        {QStringLiteral("store"),
         QStringLiteral("STORE"),
         {{QStringLiteral("mode"), QStringLiteral("normal")},
          {QStringLiteral("charge_target_soc"), 85},
          {QStringLiteral("reason"), QStringLiteral("user_apply_store")}},
         {QStringLiteral("battery_soc"), QStringLiteral("power_w"), QStringLiteral("pv_w"),
          QStringLiteral("import_w"), QStringLiteral("export_w")}},
        {QStringLiteral("shift"),
         QStringLiteral("SHIFT"),
         {{QStringLiteral("mode"), QStringLiteral("normal")},
          {QStringLiteral("reason"), QStringLiteral("user_apply_shift")}},
         {QStringLiteral("power_w"), QStringLiteral("pv_w"), QStringLiteral("import_w"),
          QStringLiteral("export_w")}},
    };
    return table;
}

// The value's text form when it is present and not blank.
std::optional<QString> nonBlankText(const QJsonValue &value)
{
    std::optional<QString> text = json::textOrNone(value);
    // Trimming is for the test alone; the caller gets the text with its outer spaces.
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

const Kind *kindNamed(const QString &name)
{
    // The match is exact and case-sensitive: "sell" finds its row, "Sell" gives nullptr.
    for (const Kind &kind : kinds()) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

ControlEntries controlFor(const Kind &kind, const QJsonObject &ai)
{
    const std::optional<QJsonObject> advice = json::objectOrNone(ai.value(QStringLiteral("ai_advice")));
    // Defaults stand in only when there is no advice object; they are not merged into advice that
    // lacks some of their keys.
    if (!advice)
        return kind.defaultControl;
    ControlEntries entries;
    for (auto it = advice->begin(); it != advice->end(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

QString adviceNote(const QJsonObject &ai)
{
    const std::optional<QJsonObject> advice = json::objectOrNone(ai.value(QStringLiteral("ai_advice")));
    if (!advice)
        return QString();
    const QString note = QStringLiteral("Apply sends the AI's current advice");
    const std::optional<QString> action = nonBlankText(advice->value(QStringLiteral("action")));
    // With the action "hold" the line ends in "current advice: hold"; without an action it stops
    // after "advice".
    return action ? note + QStringLiteral(": ") + *action : note;
}

QJsonObject controlObject(const ControlEntries &entries)
{
    // QJsonObject keeps its own key order, so the shown order lives only in the entry list. A
    // repeated key would keep its last value.
    QJsonObject object;
    for (const ControlEntry &entry : entries)
        object.insert(entry.key, entry.value);
    return object;
}

QString whyText(const QJsonObject &ai)
{
    // A blank reason counts as none: the reason "  " with the status "ok" gives "ok".
    if (const auto reason = nonBlankText(ai.value(QStringLiteral("ai_safety_reason"))))
        return *reason;
    if (const auto status = nonBlankText(ai.value(QStringLiteral("ai_status"))))
        return *status;
    return kDash;
}

QString dash(const QJsonValue &value)
{
    return nonBlankText(value).value_or(kDash);
}

} // namespace rec_details
