#pragma once

#include "backend_clock.h"
#include "hub_switches.h"
#include "plan_details.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>

// One simulated hub. Its day follows the clock: PV on a daylight curve,
// house load with noise and occasional heavy loads, export as the positive
// part of PV minus load, and a battery whose charge moves with the surplus
// as the effective action allows. Commands (control, consent, onboarding)
// change what the next summary shows; switches change how the hub reports.
// Telemetry is derived from the time and a per-hub seed, so the same
// instant always gives the same values.
class HubSimulator
{
public:
    enum class Consent { Granted, Denied, Absent, Text };
    // The onboarding profile's shapes: none yet, a LAN source with its
    // endpoint, region and fallback, only a legacy "connector_type", a source
    // type no client knows, or whatever a client saved.
    enum class Profile { None, Lan, Legacy, Custom, Saved };

    struct Setup
    {
        QString id;
        quint64 seed = 1;
        double pvPeakW = 5000;
        double baseLoadW = 450;
        double batteryCapacityWh = 10000;
        double initialSocPct = 55;
        Consent consent = Consent::Denied;
        bool autoMode = true;
        QString intent;              // with autoMode false: the manual plan
        Profile profile = Profile::None;
        QString beneficiaryWallet;   // empty: none
        bool oracleRegistered = false;
        bool referencePriceSet = false;
        double kvtOpening = 0;
        double ekwhOpening = 0;
        QJsonArray lanCandidates;    // what a LAN scan finds
        QString endpoint;            // empty: the hub names no relay
        QString region;
        HubSwitches switches;
    };

    struct Sample
    {
        QDateTime ts;
        double pvW = 0;
        double loadW = 0;
        double socPct = 0;
        bool heavyLoad = false;
        QString action;
        double exportW() const { return qMax(0.0, pvW - loadW); }
        double importW() const { return qMax(0.0, loadW - pvW); }
    };

    static constexpr int kMaxTracePoints = 720;

    HubSimulator(Setup setup, BackendClock clock, std::chrono::milliseconds traceInterval,
                 std::chrono::milliseconds oracleStepDelay);

    QString id() const { return m_setup.id; }

    QJsonObject summary(int tracePoints);
    QJsonObject rwaSummary();
    QJsonObject sourceDiscovery();

    // Returns an error code for a control object the hub cannot take, or
    // an empty text once it is accepted. The hub applies it at its next report.
    QString applyControl(const QJsonObject &control);
    void setConsent(bool allowed, const QString &reason, const QString &policyVersion);
    // Stores the connector type and config; returns the beneficiary wallet.
    QString upsertProfile(const QString &connectorType, const QJsonObject &connectorConfig);

    // Switches.
    const HubSwitches &switches() const { return m_switches; }
    void setStatus(const QString &status) { m_switches.status = status; }
    void setLastSeen(HubSwitches::LastSeen mode, int agoSeconds = 0, const QString &text = {});
    void setNumbersAsText(bool on) { m_switches.numbersAsText = on; }
    void setPlanDetails(HubSwitches::PlanDetails level) { m_switches.planDetails = level; }
    // Scanning starts now; its candidates appear after scanSeconds.
    void setDiscovery(HubSwitches::Discovery mode, int scanSeconds = 0);
    void setNextAction(const QString &nextAction) { m_switches.nextAction = nextAction; }
    void setReferencePrice(HubSwitches::Override price) { m_switches.referencePrice = price; }
    void setBalance(bool absent, std::optional<double> amount);
    void setConsentState(Consent consent);
    // Takes effect at once, as the hub's own mode, not as a pending command.
    void setAutoMode(bool on);
    void setProfile(Profile profile);

    Consent consent() const { return m_consent; }
    bool autoMode() const { return m_control.autoMode; }
    Profile profile() const { return m_profile; }

    // PV and house load at an instant, without the battery.
    double pvAt(const QDateTime &t) const;
    double loadAt(const QDateTime &t, bool *heavy = nullptr) const;

private:
    // What the last accepted commands ask of the hub.
    struct ControlState
    {
        bool autoMode = true;
        QString intent;
        double powerFrac = 0.6;
        QString appliedAction;
        QDateTime appliedUntil;
    };

    QDateTime now() const { return m_clock(); }
    void advance();
    Sample instantSample(const QDateTime &t, double socPct) const;
    QString recommendedAction(const Sample &s) const;
    const ControlState &controlAt(const QDateTime &t) const;
    QString effectiveAction(const QDateTime &t, const QString &recommended) const;
    bool consentGranted() const { return m_consent == Consent::Granted; }
    std::optional<QDateTime> lastReport(const QDateTime &t) const;
    PlanDetails planDetails(const QDateTime &t, const Sample &live) const;
    QJsonObject controlJson(const std::optional<QDateTime> &reported) const;
    QJsonObject consentJson() const;
    QJsonObject aiJson(const std::optional<Sample> &live) const;
    QJsonObject profileJson() const;
    QJsonObject tracesJson(int points) const;
    QJsonObject payloadJson(const Sample &live) const;
    QJsonObject kpisJson(const QDateTime &t) const;
    QJsonArray discoveredSources(const QDateTime &t) const;
    int events24h(const QDateTime &t) const;
    void noteCommand(const QDateTime &t);
    bool oracleRegistered(const QDateTime &t) const;
    bool referencePriceSet(const QDateTime &t) const;
    QDateTime registeredAt() const;
    QString walletOrAssigned() const;
    double noise(qint64 bucket, int channel) const;

    Setup m_setup;
    BackendClock m_clock;
    qint64 m_stepMs;
    qint64 m_oracleDelayMs;
    QDateTime m_createdAt;
    HubSwitches m_switches;
    QDateTime m_scanStartedAt;

    // Simulated past, one sample per step, oldest first.
    std::deque<Sample> m_history;
    double m_socWh = 0;
    double m_exportedWh = 0;
    double m_verifiedWh = 0; // exported while registered on the oracle

    Consent m_consent = Consent::Denied;
    QString m_consentReason;
    QString m_consentPolicy;
    QDateTime m_consentUpdatedAt;

    ControlState m_control;
    ControlState m_controlBefore; // in force until the hub picks up the last command
    QDateTime m_commandAcceptedAt;
    QString m_lastSource;
    QString m_lastRequestedAt;
    QDateTime m_controlUpdatedAt;

    Profile m_profile = Profile::None;
    QString m_connectorType;
    QJsonObject m_connectorConfig;
    QString m_wallet;
    QDateTime m_walletSetAt;

    QList<QDateTime> m_commandTimes;
};
