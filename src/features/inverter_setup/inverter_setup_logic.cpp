/*
 * Turns the hub's stored profile, the discovery document and the user's pick into the values the
 * page shows and the connector config a save sends. The functions keep no state: everything
 * arrives as arguments, and the family table is constant. An entry from discoveredSources or
 * manualSources goes through chooseDiscovered or chooseManual into a Choice, which
 * buildConnectorConfig lays over the stored config. Source types go through normalizeSourceType
 * before they are matched with the families, because isFamilyType compares exactly.
 */
#include "features/inverter_setup/inverter_setup_logic.h"

#include "models/json_helpers.h"
#include "models/summary_readers.h"

#include <QJsonArray>

namespace inverter_setup {

namespace {

const QString kStatusKey = QStringLiteral("source_discovery_status");
// Must stay lower case: isProtectedKey compares it with a lower-cased key.
const QString kSelectedIdKey = QStringLiteral("selected_source_id");

QString textAt(const QJsonObject &object, const QString &key)
{
    return json::textOr(object.value(key), QString());
}

// Anything that is not an array, a missing value included, reads as an empty list. Skipped entries
// leave no gap, so [5, {a}, {b}] gives {a} at row 0 and {b} at row 1.
QList<QJsonObject> objectsIn(const QJsonValue &list)
{
    QList<QJsonObject> out;
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isObject())
            out.append(entry.toObject());
    }
    return out;
}

// An entry without a config object gives an empty one, so the merge in buildConnectorConfig just
// has nothing to add.
QJsonObject configOf(const QJsonObject &entry)
{
    return json::objectOrNone(entry.value(QStringLiteral("connector_config"))).value_or(QJsonObject());
}

} // namespace

const QList<Family> &families()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order also decides the order of the built-in manual rows.
    static const QList<Family> table{
        {"fronius", "Fronius"}, {"solaredge", "SolarEdge"}, {"enphase", "Enphase"},
        {"huawei", "Huawei"},   {"sma", "SMA"},             {"modbus_tcp", "Generic Modbus"},
    };
    return table;
}

// Case and spacing count here: "SMA" is not a family type, "sma" is.
bool isFamilyType(const QString &type)
{
    for (const Family &family : families()) {
        if (type == QLatin1String(family.type))
            return true;
    }
    return false;
}

// For example " Solar_Edge " becomes "solaredge", "Modbus" becomes "modbus_tcp", and an unknown
// "My Inverter" becomes "my_inverter". Blank input gives an empty string, which callers read as no
// type.
QString normalizeSourceType(const QString &raw)
{
    const QString t = raw.trimmed().toLower();
    if (t.isEmpty() || isFamilyType(t))
        return t;
    if (t == QLatin1String("solar_edge"))
        return QStringLiteral("solaredge");
    if (t == QLatin1String("generic modbus") || t == QLatin1String("generic_modbus") || t == QLatin1String("modbus"))
        return QStringLiteral("modbus_tcp");
    // replace() edits the string in place, so it needs a copy that is not const.
    QString joined = t;
    return joined.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString labelForSourceType(const QString &type)
{
    const QString normalized = normalizeSourceType(type);
    // The lookup uses the normalised form but a miss returns the original spelling: "solar_edge"
    // gives "SolarEdge", while "My Inverter" stays as written.
    for (const Family &family : families()) {
        if (normalized == QLatin1String(family.type))
            return QString::fromUtf8(family.label);
    }
    return type;
}

QString savedSourceType(const std::optional<DeviceSummary> &summary)
{
    if (!summary || !summary->profile)
        return {};
    // A source type outside the table does not end the search; the connector type is tried next.
    // That one may name a transport instead: "Bluetooth (Universal)" normalises to
    // "bluetooth_(universal)", matches no family and gives an empty result.
    const QString source = normalizeSourceType(summary::sourceConnectorType(*summary).value_or(QString()));
    if (isFamilyType(source))
        return source;
    const QString connector = normalizeSourceType(summary::connectorType(*summary).value_or(QString()));
    return isFamilyType(connector) ? connector : QString();
}

// Never empty, since the family table has entries. A selected type is kept even when it is no
// family, so a discovered source of an unknown kind is not swapped for the stored one.
QString effectiveSourceType(const std::optional<QString> &selectedType, const std::optional<DeviceSummary> &summary)
{
    const QString selected = normalizeSourceType(selectedType.value_or(QString()));
    if (!selected.isEmpty())
        return selected;
    const QString saved = savedSourceType(summary);
    if (!saved.isEmpty())
        return saved;
    return QString::fromUtf8(families().first().type);
}

QString transportConnectorType(const std::optional<DeviceSummary> &summary)
{
    // The summary is tested first because the reader needs a real one. The stored text is passed
    // on without being normalised.
    const std::optional<QString> stored = summary ? summary::connectorType(*summary) : std::nullopt;
    return stored.value_or(QStringLiteral("Bluetooth (Universal)"));
}

bool hubReadyForLanScan(const std::optional<QJsonObject> &document)
{
    if (!document)
        return false;
    const QJsonValue hub = document->value(QStringLiteral("hub"));
    return hub.isObject() && json::isTrue(hub.toObject().value(QStringLiteral("runtime_ready_for_lan_scan")));
}

QString discoveryStatus(const std::optional<QJsonObject> &document)
{
    const QString fallback = QStringLiteral("manual_input_required");
    return document ? json::textOr(document->value(QStringLiteral("status")), fallback) : fallback;
}

QList<QJsonObject> discoveredSources(const std::optional<QJsonObject> &document)
{
    return document ? objectsIn(document->value(QStringLiteral("discovered_sources"))) : QList<QJsonObject>();
}

QList<QJsonObject> manualSources(const std::optional<QJsonObject> &document)
{
    // An empty array counts as no list: [] gives the six built-in families, while [5] gives no
    // rows at all.
    const QJsonValue listed = document ? document->value(QStringLiteral("manual_sources")) : QJsonValue();
    // A list the server sent, even one without a single object, replaces the families.
    if (listed.isArray() && !listed.toArray().isEmpty())
        return objectsIn(listed);
    // These carry the same fields as entries from the document, so titles, types and choosing work
    // alike for both. Their reason matches no case in manualReasonLabel and ends at its general
    // text.
    QList<QJsonObject> builtIn;
    for (const Family &family : families()) {
        builtIn.append(QJsonObject{{"source_type", QString::fromUtf8(family.type)},
                                   {"display_name", QString::fromUtf8(family.label)},
                                   {"reason", "manual_selection_available"},
                                   {"connector_config", QJsonObject()}});
    }
    return builtIn;
}

QString manualReasonLabel(const QJsonObject &entry)
{
    // A reason that is missing, not a string or unknown falls through to the last label.
    const QJsonValue reason = entry.value(QStringLiteral("reason"));
    const QString code = reason.isString() ? reason.toString() : QString();
    if (code == QLatin1String("hub_runtime_required_for_lan_scan"))
        return QStringLiteral("Hub runtime needs first live check-in before LAN scan");
    if (code == QLatin1String("api_credentials_required"))
        return QStringLiteral("Needs site credentials before cloud detection can run");
    if (code == QLatin1String("manual_host_and_registers_required"))
        return QStringLiteral("Needs local host and register map details");
    if (code == QLatin1String("local_probe_not_found"))
        return QStringLiteral("No local candidate was returned from the current context");
    if (code == QLatin1String("cloud_probe_not_found"))
        return QStringLiteral("Cloud probe did not return a site yet");
    return QStringLiteral("Manual setup available");
}

QString discoveredTitle(const QJsonObject &entry)
{
    // A name made of spaces counts as missing, but a usable name is returned with its spacing
    // untouched.
    const QString name = textAt(entry, QStringLiteral("display_name"));
    if (!name.trimmed().isEmpty())
        return name;
    // An unnamed find still needs a row a person can tell apart.
    return labelForSourceType(textAt(entry, QStringLiteral("source_type")));
}

QString manualTitle(const QJsonObject &entry)
{
    const std::optional<QString> name = json::textOrNone(entry.value(QStringLiteral("display_name")));
    return name ? *name : labelForSourceType(textAt(entry, QStringLiteral("source_type")));
}

QString entryType(const QJsonObject &entry)
{
    return normalizeSourceType(textAt(entry, QStringLiteral("source_type")));
}

QString entryId(const QJsonObject &entry)
{
    return textAt(entry, QStringLiteral("source_id")).trimmed();
}

Choice chooseDiscovered(const QJsonObject &entry)
{
    Choice choice;
    // Set even when the entry has no type, so made() is true after any pick. The empty type then
    // lets effectiveSourceType fall back to the stored family.
    choice.sourceType = entryType(entry);
    // A blank id leaves sourceId unset, which makes a save drop the stored selected id.
    const QString id = entryId(entry);
    if (!id.isEmpty())
        choice.sourceId = id;
    choice.connectorConfig = configOf(entry);
    choice.discoveryStatus = QStringLiteral("lan_candidate_selected");
    return choice;
}

// sourceId stays unset: a family picked by hand points at no particular discovered source.
Choice chooseManual(const QJsonObject &entry)
{
    Choice choice;
    choice.sourceType = entryType(entry);
    choice.connectorConfig = configOf(entry);
    choice.discoveryStatus = QStringLiteral("manual_selected");
    return choice;
}

bool isProtectedKey(const QString &key)
{
    // The first two tests match part of a key in any case, so "walletAddress" and "Beneficiary_Id"
    // are both protected. The selected source id must match as a whole.
    const QString k = key.toLower();
    return k.contains(QLatin1String("beneficiary")) || k.contains(QLatin1String("wallet")) || k == kSelectedIdKey;
}

QJsonObject buildConnectorConfig(const Choice &choice, const std::optional<DeviceSummary> &summary)
{
    const QJsonObject stored = summary ? summary::connectorConfig(*summary) : QJsonObject();
    // Starting from a copy keeps stored keys that this screen knows nothing about. Each later
    // insert replaces an earlier value under the same key, so the order of the steps decides which
    // one wins.
    QJsonObject config = stored;
    config.insert(QStringLiteral("hub_transport"), transportConnectorType(summary));
    config.insert(QStringLiteral("source_connector_type"), effectiveSourceType(choice.sourceType, summary));
    // Saving without a choice confirms what is stored rather than rewriting it.
    const QJsonValue storedStatus = stored.value(kStatusKey);
    // With no choice, a stored "lan_candidate_selected" survives the save; if nothing is stored,
    // the Choice default "manual_selected" is written.
    config.insert(kStatusKey, !choice.made() && !json::isAbsent(storedStatus) ? storedStatus
                                                                               : QJsonValue(choice.discoveryStatus));
    config.insert(QStringLiteral("source_detection_transport"), QStringLiteral("desktop_lan_setup"));
    if (choice.connectorConfig) {
        // The chosen entry comes from the local network: it describes the
        // source and nothing else.
        for (auto it = choice.connectorConfig->begin(); it != choice.connectorConfig->end(); ++it) {
            if (!isProtectedKey(it.key()))
                config.insert(it.key(), it.value());
        }
    }
    if (!choice.made())
        return config;
    // Written after the merge. If "inv-1" was stored and the user now picks a family by hand, the
    // id is empty and the key is removed, so the old source does not stay attached to the new
    // family.
    const QString id = choice.sourceId.value_or(QString()).trimmed();
    if (!id.isEmpty())
        config.insert(kSelectedIdKey, id);
    else
        config.remove(kSelectedIdKey);
    return config;
}

} // namespace inverter_setup
