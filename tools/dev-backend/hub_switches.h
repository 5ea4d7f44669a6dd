#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How a hub reports itself, as the backend's switches set it. The
// defaults describe a healthy hub that reports what it is doing; every
// other value exists so a screen can be shown one of its rarer states.
struct HubSwitches
{
    enum class LastSeen {
        Live,   // reports every ten seconds
        Ago,    // last report lastSeenAgoS seconds ago
        Text,   // "last_seen_ts" is lastSeenText; telemetry goes on
        Absent, // no "last_seen_ts"; telemetry goes on
        Never,  // has never reported: no "last_seen_ts", no "latest"
    };
    enum class PlanDetails { Complete, Partial, Absent };
    enum class Discovery { NotReady, Scanning, Candidates, NoCandidates, Unnamed };
    enum class Override { Live, Set, Unset };

    QString status = QStringLiteral("active");
    LastSeen lastSeen = LastSeen::Live;
    int lastSeenAgoS = 0;
    QString lastSeenText;
    bool numbersAsText = false;
    PlanDetails planDetails = PlanDetails::Complete;
    Discovery discovery = Discovery::Candidates;
    int scanSeconds = 0;
    QString nextAction;                  // empty: as the oracle set-up stands
    Override referencePrice = Override::Live;
    bool balanceAbsent = false;
    std::optional<double> balance;       // none: what the hub has earned
};

// Every JSON number inside the value turned into its shortest decimal
// text, for the clients that must also take numbers as text.
QJsonValue numbersAsText(const QJsonValue &value);
QJsonObject numbersAsText(const QJsonObject &object);
