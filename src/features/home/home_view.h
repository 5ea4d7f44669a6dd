#pragma once

#include "features/common/hub_report.h"
#include "features/common/shown_summary.h"
#include "models/device_summary.h"
#include "models/rwa_summary.h"

#include <QColor>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace home {

// One of the four headline figures; a row of HomeModel.cards.
struct MetricCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString footer MEMBER footer)
    Q_PROPERTY(bool compact MEMBER compactValue)

public:
    QString title;
    QString subtitle; // empty: none
    QString value;
    QString footer;   // empty: none
    bool compactValue = false;

    bool operator==(const MetricCard &) const = default;
};

// Every text, figure and flag of the page for one rebuild; QML reads it as
// `home.view`.
struct HomeView
{
    Q_GADGET
    QML_VALUE_TYPE(homeView)
    // QML reads the page as a number, to compare with LoadState.Loading and the like.
    Q_PROPERTY(int page READ pageNumber)
    Q_PROPERTY(QString deviceText MEMBER deviceText)
    Q_PROPERTY(bool live MEMBER live)
    Q_PROPERTY(QString pillText MEMBER pillText)
    Q_PROPERTY(QString lastSeenText MEMBER lastSeenText)
    Q_PROPERTY(QString updatedText MEMBER updatedText)
    Q_PROPERTY(QString consentValue MEMBER consentValue)
    Q_PROPERTY(QColor consentColor MEMBER consentColor)
    Q_PROPERTY(bool consentGlow MEMBER consentGlow)
    Q_PROPERTY(QString consentIcon MEMBER consentIcon)
    Q_PROPERTY(QString aiText MEMBER aiText)
    Q_PROPERTY(QString oracleStatusText MEMBER oracleStatusText)
    Q_PROPERTY(QString oracleAgeText MEMBER oracleAgeText)
    Q_PROPERTY(QString balanceText MEMBER balanceText)
    Q_PROPERTY(QString priceText MEMBER priceText)
    Q_PROPERTY(QString beneficiaryText MEMBER beneficiaryText)
    Q_PROPERTY(QString nextActionText MEMBER nextActionText)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(bool figures MEMBER figures)
    Q_PROPERTY(bool lastKnown MEMBER lastKnown)
    Q_PROPERTY(QString noticeText MEMBER noticeText)
    Q_PROPERTY(bool noHub MEMBER noHub)
    Q_PROPERTY(QString noHubTitle MEMBER noHubTitle)
    Q_PROPERTY(QString noHubText MEMBER noHubText)
    Q_PROPERTY(QString consentLabel MEMBER consentLabel)
    Q_PROPERTY(QString aiHeading MEMBER aiHeading)
    Q_PROPERTY(QString recommendationsLabel MEMBER recommendationsLabel)
    Q_PROPERTY(QString oracleHeading MEMBER oracleHeading)
    Q_PROPERTY(QString oracleTitle MEMBER oracleTitle)
    Q_PROPERTY(QString loadingText MEMBER loadingText)
    Q_PROPERTY(QString refreshTip MEMBER refreshTip)

public:
    LoadState::Value page = LoadState::Loading;

    QString deviceText; // "Device: <label>"
    bool live = false;
    QString pillText;

    QString lastSeenText;
    QString updatedText;

    std::optional<bool> consent; // the summary's consent, none when unknown
    QString consentValue;
    QColor consentColor;
    bool consentGlow = false;
    QString consentIcon; // file name under ui/icons

    QList<MetricCard> cards; // shown through HomeModel.cards, patched in place
    QString aiText;

    QString oracleStatusText;
    QString oracleAgeText;
    QString balanceText;
    QString priceText;
    QString beneficiaryText;
    QString nextActionText;

    QString errorMessage; // for LoadState::Error

    // The hub's figures are on the page: the summary shown, or kept after a
    // failure, of a hub that has reported.
    bool figures = false;
    // They are not live (kept after a failure, or the hub is offline): drawn
    // as last known under `noticeText`.
    bool lastKnown = false;
    // Over the figures, or in their place before the hub's first report:
    // "Hub offline since 14:02 (2 h)", "Waiting for the hub's first report",
    // "Last known figures from 14:02"; empty while live.
    QString noticeText;
    // No hub on the account (none selected): one card saying what to do.
    bool noHub = false;

    // Fixed wording.
    QString consentLabel = QStringLiteral("Consent: ");
    QString aiHeading = QStringLiteral("AI Optimization");
    QString recommendationsLabel = QStringLiteral("View Recommendations →");
    QString oracleHeading = QStringLiteral("Oracle Status");
    QString oracleTitle = QStringLiteral("RWA Oracle");
    QString loadingText = QStringLiteral("Loading…");
    QString refreshTip = QStringLiteral("Refresh (F5)");
    QString noHubTitle = hub_report::noHubLine();
    QString noHubText = QStringLiteral("Pair your Kelvora hub with the Kelvora mobile app over Bluetooth. "
                                       "Once it is paired and reports, its figures appear here.");

    int pageNumber() const { return page; }

    bool operator==(const HomeView &) const = default;
};

// The trimmed hub id, or "—" for none.
QString deviceLabel(const QString &selectedDeviceId);

// What the page is made of: the summary as shown (no summary: every entry
// absent) and the oracle's last value.
struct HomeInputs
{
    ShownSummary shown;
    std::optional<RwaSummary> oracle;
};

// What the page shows of a summary, read before it is worded; absent where
// the summary does not say.
struct HomeFacts
{
    QString status;
    std::optional<QDateTime> lastSeen;
    std::optional<QDateTime> sample;
    std::optional<bool> consent;
    std::optional<double> surplusW;
    std::optional<double> batteryPct;
    std::optional<double> kwhToday;
    QString aiAction;
    QJsonValue events24h; // absent, or the summary's value as sent
    bool neverReported = false;

    bool operator==(const HomeFacts &) const = default;
};

HomeFacts readFacts(const DeviceSummary &summary, const QDateTime &now);

HomeView buildView(const HomeInputs &in, const QDateTime &now);

} // namespace home
