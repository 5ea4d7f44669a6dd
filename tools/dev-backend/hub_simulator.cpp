/*
 * Simulates one hub from a clock and a seed. advance() extends m_history in fixed steps up to now:
 * each step works out PV, house load and the action in force, then moves the battery charge and
 * the export totals. Setters that alter control mode, consent or the wallet call advance() first,
 * so steps already past are settled under the old settings. A control command also waits in
 * m_control, with m_controlBefore still in force for times before it was accepted. The time the
 * wallet was set drives oracle registration and, one delay later, the reference price.
 */
#include "hub_simulator.h"

#include "hub_json.h"

#include <QRegularExpression>

#include <cmath>
#include <numbers>

using namespace hub_json;

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kReportMs = 10 * 1000;
constexpr double kMaxChargeW = 3000;
constexpr double kMaxDischargeW = 2500;
// Percent of capacity that advance() keeps in the battery; a lower starting charge is raised to it
// at the first step.
constexpr double kReservePct = 10;
constexpr qint64 kAppliedActionMs = 2 * kHourMs;
const QString kTransport = QStringLiteral("Bluetooth (Universal)");

// SplitMix64 mixing, which turns neighbouring inputs into unrelated outputs, so consecutive
// buckets in noise() show no pattern. It relies on overflow wrapping around, so the arithmetic
// must stay unsigned.
quint64 splitmix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Hour of the day in the machine's time zone, from 0 up to but not including 24: 13:30 gives 13.5.
// The PV and load curves therefore shift with the local zone, although samples are stamped in UTC.
double localHour(const QDateTime &t)
{
    return t.toLocalTime().time().msecsSinceStartOfDay() / double(kHourMs);
}

// Bell curve that is 1 at the centre and about 0.37 one width away. It does not wrap around
// midnight.
double bump(double h, double centre, double width)
{
    const double x = (h - centre) / width;
    return std::exp(-x * x);
}

// Share of a PV surplus offered to the battery, before the charging limit in advance(). The last
// value covers "normal" and "shift".
double chargeShare(const QString &action)
{
    if (action == QLatin1String("store"))
        return 1.0;
    if (action == QLatin1String("sell") || action == QLatin1String("hold"))
        return 0.0;
    return 0.6;
}

} // namespace

// An empty clock falls back to the system's UTC time. The step is at least one second because
// advance() divides by it, and a negative oracle delay counts as zero. m_switches is copied from
// m_setup, not from the parameter, which has been moved from by then.
HubSimulator::HubSimulator(Setup setup, BackendClock clock, std::chrono::milliseconds traceInterval,
                           std::chrono::milliseconds oracleStepDelay)
    : m_setup(std::move(setup))
    , m_clock(clock ? std::move(clock) : BackendClock(systemUtcNow))
    , m_stepMs(qMax<qint64>(1000, traceInterval.count()))
    , m_oracleDelayMs(qMax<qint64>(0, oracleStepDelay.count()))
    , m_switches(m_setup.switches)
{
    const QDateTime start = now();
    m_createdAt = start;
    m_scanStartedAt = start;
    // This is the charge at the start of the back-filled trace. advance() below then runs the
    // battery through that trace, so the charge at the present moment can differ from
    // initialSocPct.
    m_socWh = m_setup.batteryCapacityWh * m_setup.initialSocPct / 100.0;
    m_consent = m_setup.consent;
    m_consentReason = consentGranted() ? QStringLiteral("user_opt_in") : QString();
    m_consentPolicy = QStringLiteral("mobile_v1");
    m_consentUpdatedAt = start.addDays(-14);
    m_control.autoMode = m_setup.autoMode;
    m_control.intent = m_setup.intent;
    m_controlBefore = m_control;
    m_controlUpdatedAt = start.addDays(-2);
    m_wallet = m_setup.beneficiaryWallet;
    if (!m_wallet.isEmpty())
        m_walletSetAt = start.addDays(-30);
    // Needs m_wallet, which goes into the connector config of some profiles.
    setProfile(m_setup.profile);
    // Comes last because the steps read the charge, consent, control state and wallet time set
    // above.
    advance();
}

// Repeatable value from 0 up to but not including 1 for a time bucket. The channel keeps
// quantities that share a bucket independent: 1 is daily cloud, 2 passing cloud, 3 load jitter, 4
// whether a heavy load runs and 5 its size. Reusing a number would tie two of them together.
double HubSimulator::noise(qint64 bucket, int channel) const
{
    // The top 53 bits fill a double's mantissa exactly, so the division cannot round up to 1.
    const quint64 h = splitmix(m_setup.seed ^ splitmix(quint64(bucket) * 31 + quint64(channel)));
    return double(h >> 11) / double(1ull << 53);
}

double HubSimulator::pvAt(const QDateTime &t) const
{
    const double h = localHour(t);
    constexpr double sunrise = 6.0, sunset = 20.0;
    // Besides making the night dark, this keeps the sine from going negative, where pow() with a
    // fractional exponent would give NaN.
    if (h <= sunrise || h >= sunset)
        return 0;
    // Peaks at 13:00 local time, where the sine is 1. The two cloud factors then leave between 0.7
    // * 0.8 = 56% and 100% of the peak: 2800 to 5000 W for a 5000 W array.
    const double curve = std::pow(std::sin(std::numbers::pi * (h - sunrise) / (sunset - sunrise)), 1.4);
    const qint64 day = t.toLocalTime().date().toJulianDay();
    const double dayClouds = 0.7 + 0.3 * noise(day, 1);
    const double passing = 0.8 + 0.2 * noise(t.toMSecsSinceEpoch() / kMinuteMs, 2);
    return m_setup.pvPeakW * curve * dayClouds * passing;
}

// Base load shaped by a morning and an evening peak and a night dip. At 19:30 the shape is about 1
// + 1.1 = 2.1, so 450 W becomes about 945 W before the jitter of plus or minus 15%. A heavy load
// adds 1500 to 2700 W on top.
double HubSimulator::loadAt(const QDateTime &t, bool *heavy) const
{
    const double h = localHour(t);
    const double shape = 1.0 + 0.6 * bump(h, 7.5, 1.2) + 1.1 * bump(h, 19.5, 2.0) - 0.25 * bump(h, 3.0, 2.5);
    const double jitter = 0.85 + 0.3 * noise(t.toMSecsSinceEpoch() / 30000, 3);
    // A washing machine, oven or car charger now and then, in waking hours.
    const qint64 slot = t.toMSecsSinceEpoch() / (30 * kMinuteMs);
    // The draw is made once per half-hour slot, so a heavy load stays on for the whole slot unless
    // the waking hours end first. About 12% of daytime slots have one.
    const bool isHeavy = h >= 7 && h < 22 && noise(slot, 4) < 0.12;
    if (heavy)
        *heavy = isHeavy;
    return m_setup.baseLoadW * shape * jitter + (isHeavy ? 1500 + 1200 * noise(slot, 5) : 0);
}

HubSimulator::Sample HubSimulator::instantSample(const QDateTime &t, double socPct) const
{
    Sample s;
    s.ts = t;
    s.pvW = pvAt(t);
    s.loadW = loadAt(t, &s.heavyLoad);
    s.socPct = socPct;
    // recommendedAction() reads the PV, load, charge and heavy-load flag, so these must be filled
    // in before this call.
    s.action = effectiveAction(t, recommendedAction(s));
    return s;
}

// Advice from the sample alone, without regard to mode or consent. With 3000 W of PV and 1000 W of
// load the surplus is 2000 W: at 80% charge that means "store", at 90% "sell". With 2000 W of PV
// under a heavy load of 2500 W there is no surplus, but enough sun to advise "shift".
QString HubSimulator::recommendedAction(const Sample &s) const
{
    const double surplus = s.pvW - s.loadW;
    if (surplus > 300)
        return s.socPct < 85 ? QStringLiteral("store") : QStringLiteral("sell");
    if (s.heavyLoad && s.pvW > 1000)
        return QStringLiteral("shift");
    return QStringLiteral("normal");
}

const HubSimulator::ControlState &HubSimulator::controlAt(const QDateTime &t) const
{
    // Before the hub picked up the last command it still acts on the one before.
    if (m_commandAcceptedAt.isValid() && t < m_commandAcceptedAt)
        return m_controlBefore;
    return m_control;
}

// The first match wins: a manual intent, then an applied action that has not run out, then the
// recommendation. Only the recommendation needs both automatic mode and consent; an applied action
// works without either. An intent left over from manual mode is ignored while automatic mode is
// on.
QString HubSimulator::effectiveAction(const QDateTime &t, const QString &recommended) const
{
    const ControlState &c = controlAt(t);
    if (!c.autoMode && !c.intent.isEmpty())
        return c.intent;
    if (!c.appliedAction.isEmpty() && t < c.appliedUntil)
        return c.appliedAction;
    if (c.autoMode && consentGranted())
        return recommended;
    return QStringLiteral("normal");
}

// Time of the hub's latest report as seen at t, or nothing if it has never reported.
std::optional<QDateTime> HubSimulator::lastReport(const QDateTime &t) const
{
    switch (m_switches.lastSeen) {
    case HubSwitches::LastSeen::Never:
        return std::nullopt;
    case HubSwitches::LastSeen::Ago:
        return t.addSecs(-m_switches.lastSeenAgoS);
    // Rounds down to the ten-second grid, so 12:00:17 gives 12:00:10. The Text and Absent modes
    // land here too, because they only change how the time is shown.
    default:
        // The hub reports every ten seconds.
        return QDateTime::fromMSecsSinceEpoch(t.toMSecsSinceEpoch() / kReportMs * kReportMs, Qt::UTC);
    }
}

// Brings the history, charge and export totals up to now. Calling it again within the same step
// does nothing, and neither does a clock that was set back.
void HubSimulator::advance()
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    qint64 lastMs = m_history.empty() ? 0 : m_history.back().ts.toMSecsSinceEpoch();
    // Never step through more than the trace can hold: a long pause (or a
    // clock moved far ahead by a test) resumes with the charge it had.
    const qint64 earliest = (nowMs / m_stepMs - kMaxTracePoints) * m_stepMs;
    // With an empty history the last time is 0, so this also makes the first call fill the whole
    // trace of kMaxTracePoints steps. Skipped steps add nothing to the energy totals. Since the
    // start is a multiple of the step, all samples lie on one grid.
    if (lastMs < earliest)
        lastMs = earliest;
    const double capacity = m_setup.batteryCapacityWh;
    const double dtHours = m_stepMs / double(kHourMs);
    const QDateTime registered = registeredAt();
    while (lastMs + m_stepMs <= nowMs) {
        lastMs += m_stepMs;
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(lastMs, Qt::UTC);
        // The action is chosen from the charge before the step; the stored sample gets the charge
        // after it further down.
        Sample s = instantSample(t, 100.0 * m_socWh / capacity);
        const double surplus = s.pvW - s.loadW;
        if (surplus > 0) {
            // The share is taken before the limit. A 4000 W surplus under "store" is capped at
            // 3000 W, which is 50 Wh in a one-minute step; under "normal" it is 2400 W, or 40 Wh.
            m_socWh += qMin(surplus * chargeShare(s.action), kMaxChargeW) * dtHours;
        } else if (s.action != QLatin1String("hold")) {
            // The battery covers a shortfall up to its discharge limit under every action but
            // "hold".
            m_socWh -= qMin(-surplus, kMaxDischargeW) * dtHours;
        }
        m_socWh = qBound(capacity * kReservePct / 100.0, m_socWh, capacity);
        s.socPct = 100.0 * m_socWh / capacity;
        // Export counts the whole surplus of PV over load, whatever share the battery took.
        m_exportedWh += s.exportW() * dtHours;
        if (registered.isValid() && t >= registered)
            m_verifiedWh += s.exportW() * dtHours;
        m_history.push_back(s);
    }
    while (m_history.size() > size_t(kMaxTracePoints))
        m_history.pop_front();
}

// Moment the oracle registration takes effect, or an invalid time while no wallet is set. It can
// lie in the future: a wallet set at 12:00:00 with a 60 s delay registers at 12:01:00, and the
// reference price follows at 12:02:00.
QDateTime HubSimulator::registeredAt() const
{
    if (m_setup.oracleRegistered)
        return m_createdAt.addDays(-30);
    if (!m_walletSetAt.isValid())
        return {};
    return m_walletSetAt.addMSecs(m_oracleDelayMs);
}

bool HubSimulator::oracleRegistered(const QDateTime &t) const
{
    const QDateTime at = registeredAt();
    return at.isValid() && t >= at;
}

bool HubSimulator::referencePriceSet(const QDateTime &t) const
{
    if (m_setup.referencePriceSet)
        return true;
    const QDateTime at = registeredAt();
    return at.isValid() && t >= at.addMSecs(m_oracleDelayMs);
}

// Without a wallet of its own the hub gets one derived from its id, not from a random source.
QString HubSimulator::walletOrAssigned() const
{
    return m_wallet.isEmpty() ? hexDigest(QStringLiteral("kelvora-beneficiary:") + m_setup.id, 20) : m_wallet;
}

void HubSimulator::noteCommand(const QDateTime &t)
{
    // Only the last day counts; older entries would only pile up.
    const QDateTime since = t.addDays(-1);
    // The bound matches the one in events24h(), so an entry dropped here could not be counted at t
    // or later.
    m_commandTimes.removeIf([&since](const QDateTime &c) { return c <= since; });
    m_commandTimes.append(t);
}

// Counts commands plus the starts of heavy loads in the 24 hours up to t. Heavy slots that follow
// each other count as one event. Only samples still in m_history are seen, so with a one-minute
// step the heavy loads reach back 12 hours.
int HubSimulator::events24h(const QDateTime &t) const
{
    const QDateTime since = t.addDays(-1);
    int count = 0;
    bool wasHeavy = false;
    for (const Sample &s : m_history) {
        if (s.ts > since && s.heavyLoad && !wasHeavy)
            ++count;
        // Updated for samples before the window too, so a run that began earlier is not counted as
        // a new start.
        wasHeavy = s.heavyLoad;
    }
    for (const QDateTime &c : m_commandTimes) {
        if (c > since && c <= t)
            ++count;
    }
    return count;
}

// --- commands ---------------------------------------------------------------

QString HubSimulator::applyControl(const QJsonObject &control)
{
    // Everything is checked before anything is changed, so a rejected command leaves the hub as it
    // was. A null value counts as not sent.
    const QJsonValue autoValue = control.value("auto");
    const QJsonValue mode = control.value("mode");
    const QJsonValue intent = control.value("intent");
    const QJsonValue frac = control.value("power_frac");
    const QJsonValue exportLimit = control.value("export_limit_w");
    const QJsonValue targetSoc = control.value("charge_target_soc");
    const QJsonValue reason = control.value("reason");
    auto present = [](const QJsonValue &v) { return !v.isUndefined() && !v.isNull(); };

    if (present(autoValue) && !autoValue.isBool())
        return QStringLiteral("invalid_auto");
    // toString() gives an empty text for a value that is not a string, so a number is rejected
    // here as well.
    if (present(mode) && !QStringList{"auto", "manual", "normal"}.contains(mode.toString()))
        return QStringLiteral("invalid_mode");
    if (present(intent) && !intents().contains(intent.toString()))
        return QStringLiteral("invalid_intent");
    if (present(frac) && (!frac.isDouble() || frac.toDouble() < 0 || frac.toDouble() > 1))
        return QStringLiteral("invalid_power_frac");
    if (present(exportLimit) && (!exportLimit.isDouble() || exportLimit.toDouble() < 0))
        return QStringLiteral("invalid_export_limit_w");
    if (present(targetSoc)
        && (!targetSoc.isDouble() || targetSoc.toDouble() < 0 || targetSoc.toDouble() > 100))
        return QStringLiteral("invalid_charge_target_soc");
    if (present(reason) && !reason.isString())
        return QStringLiteral("invalid_reason");

    // Settle the past under the old settings before the new ones apply.
    advance();
    const QDateTime t = now();
    // A command the hub has not picked up yet is replaced, not queued.
    const std::optional<QDateTime> reported = lastReport(t);
    // The state before the command moves on only once the hub has reported since the previous one.
    // After a command at 12:00:12, another at 12:00:17 sees the 12:00:10 report and keeps the
    // older state; one at 12:00:21 sees 12:00:20 and takes over the first command's result.
    if (!m_commandAcceptedAt.isValid() || (reported && *reported >= m_commandAcceptedAt))
        m_controlBefore = m_control;
    ControlState &c = m_control;
    // "auto" outranks "mode", and the mode "normal" leaves the setting alone. Fields not sent keep
    // their values, including those from a command still waiting.
    if (autoValue.isBool())
        c.autoMode = autoValue.toBool();
    else if (mode.toString() == QLatin1String("auto"))
        c.autoMode = true;
    else if (mode.toString() == QLatin1String("manual"))
        c.autoMode = false;
    if (intent.isString())
        c.intent = intent.toString();
    if (frac.isDouble())
        c.powerFrac = frac.toDouble();
    if (!intent.isString() && reason.isString()) {
        // Applying a recommendation holds its action for two hours.
        static const QRegularExpression applied(QStringLiteral("^(?:user_apply|ai_advice)_([a-z]+)$"));
        // "user_apply_store" yields "store". A matching reason with an unknown action ends an
        // earlier applied action, while a reason of another form leaves it running.
        const auto m = applied.match(reason.toString());
        if (m.hasMatch()) {
            const QString action = m.captured(1);
            if (intents().contains(action)) {
                c.appliedAction = action;
                c.appliedUntil = t.addMSecs(kAppliedActionMs);
            } else {
                c.appliedAction.clear();
            }
        }
    }
    m_lastSource = control.value("source").toString();
    m_lastRequestedAt = control.value("requested_at").toString();
    m_controlUpdatedAt = t;
    m_commandAcceptedAt = t;
    noteCommand(t);
    return {};
}

void HubSimulator::setConsent(bool allowed, const QString &reason, const QString &policyVersion)
{
    // effectiveAction() reads the consent directly, so the change works from the next step without
    // waiting for a report.
    advance();
    m_consent = allowed ? Consent::Granted : Consent::Denied;
    m_consentReason = reason;
    m_consentPolicy = policyVersion;
    m_consentUpdatedAt = now();
    noteCommand(m_consentUpdatedAt);
}

QString HubSimulator::upsertProfile(const QString &connectorType, const QJsonObject &connectorConfig)
{
    advance();
    const QDateTime t = now();
    // The first wallet stays: later calls ignore what they offer, and the registration delay is
    // not restarted.
    if (m_wallet.isEmpty()) {
        // The backend assigns the beneficiary unless the hub brings its own.
        static const QRegularExpression address(QStringLiteral("^0x[0-9a-fA-F]{40}$"));
        const QString offered = connectorConfig.value("beneficiary_wallet").toString().trimmed();
        m_wallet = address.match(offered).hasMatch() ? offered : walletOrAssigned();
        m_walletSetAt = t;
    }
    m_profile = Profile::Saved;
    m_connectorType = connectorType;
    m_connectorConfig = connectorConfig;
    // Overwrites whatever the client sent, so the saved config names the wallet really in use.
    m_connectorConfig.insert("beneficiary_wallet", m_wallet);
    noteCommand(t);
    return m_wallet;
}

// --- switches ---------------------------------------------------------------

void HubSimulator::setLastSeen(HubSwitches::LastSeen mode, int agoSeconds, const QString &text)
{
    m_switches.lastSeen = mode;
    m_switches.lastSeenAgoS = qMax(0, agoSeconds);
    m_switches.lastSeenText = text;
}

void HubSimulator::setDiscovery(HubSwitches::Discovery mode, int scanSeconds)
{
    m_switches.discovery = mode;
    m_switches.scanSeconds = qMax(0, scanSeconds);
    // Restarts the scan's clock even if the mode is unchanged.
    m_scanStartedAt = now();
}

void HubSimulator::setBalance(bool absent, std::optional<double> amount)
{
    m_switches.balanceAbsent = absent;
    m_switches.balance = amount;
}

// Sets the state directly: unlike setConsent(), it keeps the policy version and does not count as
// a command.
void HubSimulator::setConsentState(Consent consent)
{
    advance();
    m_consent = consent;
    m_consentReason = consent == Consent::Granted ? QStringLiteral("user_opt_in")
                      : consent == Consent::Denied ? QStringLiteral("user_revoked")
                                                   : QString();
    m_consentUpdatedAt = now();
}

void HubSimulator::setAutoMode(bool on)
{
    advance();
    m_control.autoMode = on;
    // Written to both states so that controlAt() gives the new mode even while a command is
    // waiting.
    m_controlBefore.autoMode = on;
}

// Replaces the connector type and config with a preset; Saved keeps what is stored. Only the Lan
// and Custom presets reach the end, where the wallet is added. m_wallet itself is not changed by
// any of them.
void HubSimulator::setProfile(Profile profile)
{
    m_profile = profile;
    const QJsonObject first = m_setup.lanCandidates.isEmpty() ? QJsonObject()
                                                              : m_setup.lanCandidates.first().toObject();
    switch (profile) {
    case Profile::Saved:
        return;
    case Profile::None:
        m_connectorType.clear();
        m_connectorConfig = {};
        return;
    case Profile::Legacy:
        // Profiles saved before connector configs existed name the family only.
        m_connectorType = QStringLiteral("SMA");
        m_connectorConfig = {};
        return;
    case Profile::Lan:
        m_connectorType = kTransport;
        m_connectorConfig = QJsonObject{
            {"hub_transport", kTransport},
            {"source_connector_type", first.value("source_type").toString(QStringLiteral("fronius"))},
            {"source_discovery_status", "lan_candidate_selected"},
            {"source_detection_transport", "desktop_lan_setup"},
            {"fallback", true},
        };
        if (first.contains("source_id"))
            m_connectorConfig.insert("selected_source_id", first.value("source_id"));
        if (!m_setup.endpoint.isEmpty()) {
            m_connectorConfig.insert("endpoint", m_setup.endpoint);
            m_connectorConfig.insert("region", m_setup.region);
        }
        break;
    case Profile::Custom:
        m_connectorType = kTransport;
        m_connectorConfig = QJsonObject{
            {"hub_transport", kTransport},
            {"source_connector_type", "victron_gx"},
            {"source_discovery_status", "manual_selected"},
            {"source_detection_transport", "desktop_lan_setup"},
        };
        break;
    }
    if (!m_wallet.isEmpty())
        m_connectorConfig.insert("beneficiary_wallet", m_wallet);
}
