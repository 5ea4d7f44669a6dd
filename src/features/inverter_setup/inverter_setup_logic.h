#pragma once

#include "models/device_summary.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Pure rules of the inverter LAN setup screen: the inverter families, how a
// source type is read, what the hub has stored, the discovery document and
// the connector config a save sends.
namespace inverter_setup {

struct Family
{
    const char *type;
    const char *label;
};

// The known families in order; the first is the fallback.
const QList<Family> &families();
bool isFamilyType(const QString &type);

// Trimmed and lower-cased; the usual spellings of SolarEdge and Modbus
// mapped to their family; anything else with spaces as "_".
QString normalizeSourceType(const QString &raw);
// The family's label, or the argument unchanged when it names no family.
QString labelForSourceType(const QString &type);

// The family stored in the hub's profile: its connector config's source
// type when that is a family, else the profile's connector type when that
// is one, else "".
QString savedSourceType(const std::optional<DeviceSummary> &summary);
// The user's choice, else the stored family, else the first family.
QString effectiveSourceType(const std::optional<QString> &selectedType,
                            const std::optional<DeviceSummary> &summary);
// How the hub itself is reached: the profile's connector type, else
// "Bluetooth (Universal)".
QString transportConnectorType(const std::optional<DeviceSummary> &summary);

// The discovery document's reading.
bool hubReadyForLanScan(const std::optional<QJsonObject> &document);
// "status" as text, "manual_input_required" when absent or null.
QString discoveryStatus(const std::optional<QJsonObject> &document);
// Entries of "discovered_sources" that are objects.
QList<QJsonObject> discoveredSources(const std::optional<QJsonObject> &document);
// Entries of "manual_sources" that are objects when it is a non-empty list;
// otherwise one entry per family.
QList<QJsonObject> manualSources(const std::optional<QJsonObject> &document);

QString manualReasonLabel(const QJsonObject &entry);
// A discovered entry's "display_name"; its family label when it has none.
QString discoveredTitle(const QJsonObject &entry);
QString manualTitle(const QJsonObject &entry);
// Normalised "source_type" and trimmed "source_id" of an entry.
QString entryType(const QJsonObject &entry);
QString entryId(const QJsonObject &entry);

// The user's choice on the page; all unset while nothing was chosen.
struct Choice
{
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<QJsonObject> connectorConfig;
    QString discoveryStatus = QStringLiteral("manual_selected");

    bool made() const { return sourceType.has_value(); }
    bool operator==(const Choice &) const = default;
};

Choice chooseDiscovered(const QJsonObject &entry);
Choice chooseManual(const QJsonObject &entry);

// True for the keys of an outside connector config that may never replace
// what the page or the hub stored: anything naming the beneficiary or a
// wallet, and the selected source id the page sets itself.
bool isProtectedKey(const QString &key);

// The connector config a save sends: the stored config, the hub transport,
// the family, the discovery status and the detection path, then the chosen
// source's own config (protected keys left out), then the selected source
// id. With no choice made, the stored discovery status and selected source
// id stay as they are.
QJsonObject buildConnectorConfig(const Choice &choice, const std::optional<DeviceSummary> &summary);

} // namespace inverter_setup
