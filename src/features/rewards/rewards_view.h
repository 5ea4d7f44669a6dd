#pragma once

#include "models/device_summary.h"
#include "models/rwa_summary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace rewards {

// One "label … value" line of a card; a row of RewardsModel.linkRows or
// RewardsModel.settlementRows.
struct InfoRow
{
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString copyText MEMBER copyText)

public:
    QString key;      // stable name for objectNames
    QString label;
    QString value;
    QString copyText; // the full value a copy button puts on the clipboard; empty: no button

    bool operator==(const InfoRow &) const = default;
};

// What the page is drawn from. `summary` and `oracle` are given only while
// their feed holds a current value: a feed that is loading or failed draws
// its rows as "—".
struct RewardsInputs
{
    QString selectedDeviceId;
    std::optional<DeviceSummary> summary; // the last one, kept after a failed fetch
    bool summaryFailed = false;           // the summary feed's last fetch failed
    std::optional<RwaSummary> oracle;     // only while the oracle feed holds data
    bool oracleLoading = false;
    bool oracleFailed = false;
    QString oracleErrorText; // the failure's text form
    std::optional<QDateTime> oracleReadAt; // when the oracle feed last answered
};

// Every text and flag of the page for one rebuild; QML reads it as `rewards.view`.
struct RewardsView
{
    Q_GADGET
    QML_VALUE_TYPE(rewardsView)
    Q_PROPERTY(QString noticeText MEMBER noticeText)
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString hubCopyText MEMBER hubCopyText)
    Q_PROPERTY(bool oracleFailed MEMBER oracleFailed)
    Q_PROPERTY(bool canRefresh MEMBER canRefresh)
    Q_PROPERTY(QString oracleErrorLine MEMBER oracleErrorLine)
    Q_PROPERTY(QString oracleAge MEMBER oracleAge)
    Q_PROPERTY(QString brand MEMBER brand)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString devicePrefix MEMBER devicePrefix)
    Q_PROPERTY(QString linkHeading MEMBER linkHeading)
    Q_PROPERTY(QString settlementHeading MEMBER settlementHeading)
    Q_PROPERTY(QString saleLink MEMBER saleLink)
    Q_PROPERTY(QString footnote MEMBER footnote)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)
    Q_PROPERTY(QString copyTip MEMBER copyTip)
    Q_PROPERTY(QString refreshTip MEMBER refreshTip)

public:
    // Over the hub's figures: last known, or the hub offline; empty while live.
    QString noticeText;
    QString deviceId;    // trimmed id, "—" for none
    QString hubCopyText; // the full id for the copy button; empty: none
    QList<InfoRow> linkRows;
    QList<InfoRow> settlementRows;
    bool oracleFailed = false;
    bool canRefresh = false; // a restart of the oracle feed is not already running
    QString oracleErrorLine;
    QString oracleAge; // "updated 5s ago" while the oracle's rows show data; empty otherwise

    // Fixed wording.
    QString brand = QStringLiteral("KELVORA");
    QString title = QStringLiteral("Oracle & Rewards");
    QString devicePrefix = QStringLiteral("Device: ");
    QString linkHeading = QStringLiteral("Oracle link");
    QString settlementHeading = QStringLiteral("eKWH settlement");
    QString saleLink = QStringLiteral("Review KVT & energy balances");
    QString footnote = QStringLiteral(
        "This view now reads live oracle/eKWH status from the backend relay. Device registration and "
        "verified-energy submissions are routed through the oracle layer.");
    QString retryLabel = QStringLiteral("Retry");
    QString copyTip = QStringLiteral("Copy");
    QString refreshTip = QStringLiteral("Read the oracle again (F5)");

    bool operator==(const RewardsView &) const = default;
};

RewardsView buildView(const RewardsInputs &inputs, const QDateTime &now);

// The rows' rules, each on its own so tables can check them.

// "device_status" unchanged (empty stays empty); "—" without a summary.
QString statusText(const DeviceSummary *summary);
// "last_seen_ts" unchanged; "—" when absent or blank.
QString lastSeenText(const DeviceSummary *summary);
// The profile's "connector_type" trimmed when it is text; "—" otherwise.
QString connectorText(const DeviceSummary *summary);
// The control map's "updated_at": text unchanged, another value by its text
// form; "—" when absent, null or blank.
QString controlUpdateText(const DeviceSummary *summary);
// The oracle's wallet, else the connector config's; none when neither has one.
std::optional<QString> beneficiaryWallet(const RwaSummary *oracle, const DeviceSummary *summary);
// "12.500 eKWH"; "—" without an oracle summary.
QString balanceText(const RwaSummary *oracle);
// "12.500 kWh"; "—" without an oracle summary.
QString verifiedEnergyText(const RwaSummary *oracle);
// "0.1250 / kWh", "— / kWh" when set without an amount, "—" when not set.
QString referencePriceText(const RwaSummary *oracle);
// "updated 5s ago" (the shared age words); empty without both times.
QString oracleAgeText(const std::optional<QDateTime> &readAt, const QDateTime &now);
// The wording of a "next_action" (exact match), other values unchanged.
QString nextActionText(const QString &nextAction);

} // namespace rewards
