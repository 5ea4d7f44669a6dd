#pragma once

#include "backend_clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>

// One simulated hub. Its day follows the clock: PV on a daylight curve,
// house load with noise and occasional heavy loads, export as the positive
// part of PV minus load, and a battery whose charge moves with the surplus
// as the effective action allows. Commands (control, consent, onboarding)
// change what the next summary shows. Telemetry is derived from the time
// and a per-hub seed, so the same instant always gives the same values.
class HubSimulator
{
public:
    struct Setup
    {
        QString id;
        quint64 seed = 1;
        double pvPeakW = 5000;
        double baseLoadW = 450;
        double batteryCapacityWh = 10000;
        double initialSocPct = 55;
        bool consentAllowed = false;
        QString connectorType;       // empty: no onboarding profile yet
        QJsonObject connectorConfig;
        QString beneficiaryWallet;   // empty: none
        bool oracleRegistered = false;
        bool referencePriceSet = false;
        double kvtOpening = 0;
        double ekwhOpening = 0;
        bool runtimeReadyForLanScan = true;
        QJsonArray discoveredSources;
        QString endpoint;
        QString region;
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
    // an empty text once it is applied.
    QString applyControl(const QJsonObject &control);
    void setConsent(bool allowed, const QString &reason, const QString &policyVersion);
    // Stores the connector type and config; returns the beneficiary wallet.
    QString upsertProfile(const QString &connectorType, const QJsonObject &connectorConfig);

    // PV and house load at an instant, without the battery.
    double pvAt(const QDateTime &t) const;
    double loadAt(const QDateTime &t, bool *heavy = nullptr) const;

private:
    QDateTime now() const { return m_clock(); }
    void advance();
    Sample instantSample(const QDateTime &t, double socPct) const;
    QString recommendedAction(const Sample &s) const;
    QString effectiveAction(const QDateTime &t, const QString &recommended) const;
    QJsonObject controlJson(const QDateTime &t, const Sample &live) const;
    QJsonObject planJson(const QDateTime &t, const Sample &live) const;
    QJsonObject aiJson(const Sample &live) const;
    QJsonObject profileJson() const;
    QJsonObject tracesJson(int points) const;
    int events24h(const QDateTime &t) const;
    void noteCommand(const QDateTime &t);
    bool oracleRegistered(const QDateTime &t) const;
    bool referencePriceSet(const QDateTime &t) const;
    QDateTime registeredAt() const;
    double noise(qint64 bucket, int channel) const;

    Setup m_setup;
    BackendClock m_clock;
    qint64 m_stepMs;
    qint64 m_oracleDelayMs;
    QDateTime m_createdAt;

    // Simulated past, one sample per step, oldest first.
    std::deque<Sample> m_history;
    double m_socWh = 0;
    double m_exportedWh = 0;
    double m_verifiedWh = 0; // exported while registered on the oracle

    bool m_consent = false;
    QString m_consentReason;
    QString m_consentPolicy;
    QDateTime m_consentUpdatedAt;

    bool m_auto = true;
    QString m_intent;
    double m_powerFrac = 0.6;
    QString m_appliedAction;
    QDateTime m_appliedUntil;
    QString m_lastSource;
    QString m_lastRequestedAt;
    QDateTime m_controlUpdatedAt;

    QString m_connectorType;
    QJsonObject m_connectorConfig;
    QString m_wallet;
    QDateTime m_walletSetAt;

    QList<QDateTime> m_commandTimes;
};
