#pragma once

#include "features/home/home_logic.h"
#include "models/device_summary.h"
#include "models/rwa_summary.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

namespace home {

// Which of its three views the page shows for the summary feed.
enum class Page { Loading, Data, Error };

struct MetricCard
{
    QString title;
    QString subtitle; // empty: none
    QString value;
    QString footer;   // empty: none
    bool compactValue = false;

    bool operator==(const MetricCard &) const = default;
};

// Every text and figure of the page for one rebuild.
struct HomeView
{
    Page page = Page::Loading;

    QString deviceText; // "Device: <label>"
    bool live = false;
    QString pillText;

    QString lastSeenText;
    QString updatedText;

    Consent consent = Consent::Unknown;
    QString consentValue;
    QColor consentColor;

    QList<MetricCard> cards;
    QString aiText;

    QString oracleStatusText;
    QString oracleAgeText;
    QString balanceText;
    QString priceText;
    QString beneficiaryText;
    QString nextActionText;

    QString errorMessage; // for Page::Error

    bool operator==(const HomeView &) const = default;
};

// The trimmed hub id, or "—" for none.
QString deviceLabel(const QString &selectedDeviceId);

// The page for the feeds' current values. `summary` and `oracle` are the
// values or null of their cells (none: every entry absent); `errorText` is the
// summary failure's text form for Page::Error.
HomeView buildView(Page page, const QString &selectedDeviceId, const DeviceSummary *summary,
                   const QString &errorText, const RwaSummary *oracle, const QDateTime &now);

} // namespace home
