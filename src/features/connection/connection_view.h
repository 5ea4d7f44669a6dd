#pragma once

#include "app/providers/feed_health.h"
#include "features/common/shown_summary.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace connection {

// What the connection bar is made of.
struct ConnectionInputs
{
    FeedHealth health;
    bool networkDown = false;
    ShownSummary shown; // the hub's summary, kept after a failure
};

// The slim bar over the hub pages while the service cannot be reached, and
// the side rail's status card; QML reads it as `connection.view`.
struct ConnectionView
{
    Q_GADGET
    QML_VALUE_TYPE(connectionView)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString shortText MEMBER shortText)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)
    Q_PROPERTY(QString retryTip MEMBER retryTip)
    Q_PROPERTY(QString statusTitle MEMBER statusTitle)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool statusWarning MEMBER statusWarning)

public:
    bool shown = false;
    // "Connection lost · last update 14:02 (3 min ago) · retrying in 20 s"
    QString text;
    // Where the bar is too narrow for that: "Connection lost · retrying in
    // 20 s" (the page's own note keeps the time of the last figures).
    QString shortText;
    QString retryLabel = QStringLiteral("Retry now");
    QString retryTip = QStringLiteral("Fetch the hub's figures again now");

    // The rail's card: the service out of reach first, then the hub.
    QString statusTitle = QStringLiteral("Console Ready");
    QString statusText = QStringLiteral("BLE onboarding stays mobile. Desktop handles monitoring, control, "
                                        "rewards, and LAN inverter setup.");
    bool statusWarning = false;

    bool operator==(const ConnectionView &) const = default;
};

// The bar is shown while the summary feed waits after failed fetches: "No
// network" when the system says so, else "Connection lost", then the last
// answer's time and age and the wait before the next try. The rail's card
// says the same, else whether the hub is offline, has never reported or is
// missing.
ConnectionView buildView(const ConnectionInputs &in, const QDateTime &now);

} // namespace connection
