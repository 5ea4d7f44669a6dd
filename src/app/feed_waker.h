#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

#include "core/state/subscription.h"

class Scope;

// Fetches the hub feeds at once when waiting longer would only show old
// figures: the system says the network is back, or the machine woke from
// sleep (a feed's pause does not count the time asleep, so it would go on
// showing the figures from before for another pause). The feeds' retry
// waits cover everything else.
class FeedWaker : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTick{15};
    // More wall-clock time than this beyond the tick's own means the
    // machine slept (or the clock was set): fetch again.
    static constexpr std::chrono::seconds kSleepSlack{30};

    explicit FeedWaker(Scope &scope, QObject *parent = nullptr);

    // Starts listening to the system's network state (it loads a plugin and
    // asks the system: not on the way to the first frame), which it writes
    // to networkDownProvider. Once only.
    void listenToNetwork();
    // The same, once the summary feed first fails: until then the system's
    // word would change nothing, and Qt loads every network plugin it has
    // to pick one (on Linux GLib's gio with it: about a MiB held for good).
    void listenToNetworkOnceFeedsFail();
    bool listensToNetwork() const { return m_listening; }

    // Restarts the hub feeds that are running, keeping what they show.
    void wake();

    // Whether `wallMs` of wall-clock time over `steadyMs` of steady time
    // means the machine slept in between.
    static bool slept(qint64 wallMs, qint64 steadyMs);

private:
    void checkForSleep();

    QPointer<Scope> m_scope;
    // Wakes the feeds when networkDownProvider goes from down to up.
    Subscription m_network;
    Subscription m_health;
    bool m_listening = false;
    bool m_networkDown = false;
    QTimer m_tick;
    QElapsedTimer m_steady;
    qint64 m_wallAtTick = 0;
};
