#include "hub_simulator.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr double kMaxChargeW = 3000;
constexpr double kMaxDischargeW = 2500;
constexpr double kReservePct = 10;
constexpr double kKvtPerKwh = 0.8;
constexpr double kGainKvtPerPriceKwh = 8.0;
constexpr qint64 kAppliedActionMs = 2 * kHourMs;

const QStringList kIntents = {"sell", "store", "shift", "hold"};

struct Family
{
    const char *type;
    const char *label;
    const char *reason; // why it needs a manual choice once the hub can scan
};

const Family kFamilies[] = {
    {"fronius", "Fronius", "local_probe_not_found"},
    {"solaredge", "SolarEdge", "api_credentials_required"},
    {"enphase", "Enphase", "cloud_probe_not_found"},
    {"huawei", "Huawei", "api_credentials_required"},
    {"sma", "SMA", "local_probe_not_found"},
    {"modbus_tcp", "Generic Modbus", "manual_host_and_registers_required"},
};

quint64 splitmix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

QJsonValue isoOrNull(const QDateTime &t)
{
    return t.isValid() ? QJsonValue(iso(t)) : QJsonValue(QJsonValue::Null);
}

QJsonValue textOrNull(const QString &s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

double localHour(const QDateTime &t)
{
    return t.toLocalTime().time().msecsSinceStartOfDay() / double(kHourMs);
}

double bump(double h, double centre, double width)
{
    const double x = (h - centre) / width;
    return std::exp(-x * x);
}

// Grid price per kWh by local hour: cheap at night, dear at the evening peak.
double tariffAt(const QDateTime &t)
{
    const double h = localHour(t);
    if (h < 6)
        return 0.11;
    if (h < 16)
        return 0.19;
    if (h < 21)
        return 0.34;
    return 0.16;
}

QString hexDigest(const QString &text, int bytes)
{
    return QStringLiteral("0x")
        + QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(bytes).toHex());
}

// Token units with 18 decimals, as the chain holds them.
QString rawAmount(double display)
{
    const qint64 milli = qRound64(display * 1000);
    return milli == 0 ? QStringLiteral("0") : QString::number(milli) + QStringLiteral("000000000000000");
}

double chargeShare(const QString &action)
{
    if (action == QLatin1String("store"))
        return 1.0;
    if (action == QLatin1String("sell") || action == QLatin1String("hold"))
        return 0.0;
    return 0.6;
}

} // namespace

HubSimulator::HubSimulator(Setup setup, BackendClock clock, std::chrono::milliseconds traceInterval,
                           std::chrono::milliseconds oracleStepDelay)
    : m_setup(std::move(setup))
    , m_clock(clock ? std::move(clock) : BackendClock(systemUtcNow))
    , m_stepMs(qMax<qint64>(1000, traceInterval.count()))
    , m_oracleDelayMs(qMax<qint64>(0, oracleStepDelay.count()))
{
    const QDateTime start = now();
    m_createdAt = start;
    m_socWh = m_setup.batteryCapacityWh * m_setup.initialSocPct / 100.0;
    m_consent = m_setup.consentAllowed;
    m_consentReason = m_consent ? QStringLiteral("user_opt_in") : QString();
    m_consentPolicy = QStringLiteral("mobile_v1");
    m_consentUpdatedAt = start.addDays(-14);
    m_controlUpdatedAt = start.addDays(-2);
    m_connectorType = m_setup.connectorType;
    m_connectorConfig = m_setup.connectorConfig;
    m_wallet = m_setup.beneficiaryWallet;
    if (!m_wallet.isEmpty()) {
        m_walletSetAt = start.addDays(-30);
        m_connectorConfig.insert("beneficiary_wallet", m_wallet);
    }
    advance();
}

double HubSimulator::noise(qint64 bucket, int channel) const
{
    const quint64 h = splitmix(m_setup.seed ^ splitmix(quint64(bucket) * 31 + quint64(channel)));
    return double(h >> 11) / double(1ull << 53);
}

double HubSimulator::pvAt(const QDateTime &t) const
{
    const double h = localHour(t);
    constexpr double sunrise = 6.0, sunset = 20.0;
    if (h <= sunrise || h >= sunset)
        return 0;
    const double curve = std::pow(std::sin(std::numbers::pi * (h - sunrise) / (sunset - sunrise)), 1.4);
    const qint64 day = t.toLocalTime().date().toJulianDay();
    const double dayClouds = 0.7 + 0.3 * noise(day, 1);
    const double passing = 0.8 + 0.2 * noise(t.toMSecsSinceEpoch() / kMinuteMs, 2);
    return m_setup.pvPeakW * curve * dayClouds * passing;
}

double HubSimulator::loadAt(const QDateTime &t, bool *heavy) const
{
    const double h = localHour(t);
    const double shape = 1.0 + 0.6 * bump(h, 7.5, 1.2) + 1.1 * bump(h, 19.5, 2.0) - 0.25 * bump(h, 3.0, 2.5);
    const double jitter = 0.85 + 0.3 * noise(t.toMSecsSinceEpoch() / 30000, 3);
    // A washing machine, oven or car charger now and then, in waking hours.
    const qint64 slot = t.toMSecsSinceEpoch() / (30 * kMinuteMs);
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
    s.action = effectiveAction(t, recommendedAction(s));
    return s;
}

QString HubSimulator::recommendedAction(const Sample &s) const
{
    const double surplus = s.pvW - s.loadW;
    if (surplus > 300)
        return s.socPct < 85 ? QStringLiteral("store") : QStringLiteral("sell");
    if (s.heavyLoad && s.pvW > 1000)
        return QStringLiteral("shift");
    return QStringLiteral("normal");
}

QString HubSimulator::effectiveAction(const QDateTime &t, const QString &recommended) const
{
    if (!m_auto && !m_intent.isEmpty())
        return m_intent;
    if (!m_appliedAction.isEmpty() && t < m_appliedUntil)
        return m_appliedAction;
    if (m_auto && m_consent)
        return recommended;
    return QStringLiteral("normal");
}

void HubSimulator::advance()
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    qint64 lastMs = m_history.empty() ? 0 : m_history.back().ts.toMSecsSinceEpoch();
    // Never step through more than the trace can hold: a long pause (or a
    // clock moved far ahead by a test) resumes with the charge it had.
    const qint64 earliest = (nowMs / m_stepMs - kMaxTracePoints) * m_stepMs;
    if (lastMs < earliest)
        lastMs = earliest;
    const double capacity = m_setup.batteryCapacityWh;
    const double dtHours = m_stepMs / double(kHourMs);
    const QDateTime registered = registeredAt();
    while (lastMs + m_stepMs <= nowMs) {
        lastMs += m_stepMs;
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(lastMs, Qt::UTC);
        Sample s = instantSample(t, 100.0 * m_socWh / capacity);
        const double surplus = s.pvW - s.loadW;
        if (surplus > 0) {
            m_socWh += qMin(surplus * chargeShare(s.action), kMaxChargeW) * dtHours;
        } else if (s.action != QLatin1String("hold")) {
            m_socWh -= qMin(-surplus, kMaxDischargeW) * dtHours;
        }
        m_socWh = qBound(capacity * kReservePct / 100.0, m_socWh, capacity);
        s.socPct = 100.0 * m_socWh / capacity;
        m_exportedWh += s.exportW() * dtHours;
        if (registered.isValid() && t >= registered)
            m_verifiedWh += s.exportW() * dtHours;
        m_history.push_back(s);
    }
    while (m_history.size() > size_t(kMaxTracePoints))
        m_history.pop_front();
}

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

void HubSimulator::noteCommand(const QDateTime &t)
{
    // Only the last day counts; older entries would only pile up.
    const QDateTime since = t.addDays(-1);
    m_commandTimes.removeIf([&since](const QDateTime &c) { return c <= since; });
    m_commandTimes.append(t);
}

int HubSimulator::events24h(const QDateTime &t) const
{
    const QDateTime since = t.addDays(-1);
    int count = 0;
    bool wasHeavy = false;
    for (const Sample &s : m_history) {
        if (s.ts > since && s.heavyLoad && !wasHeavy)
            ++count;
        wasHeavy = s.heavyLoad;
    }
    for (const QDateTime &c : m_commandTimes) {
        if (c > since && c <= t)
            ++count;
    }
    return count;
}

QJsonObject HubSimulator::profileJson() const
{
    if (m_connectorType.isEmpty())
        return {};
    return {{"connector_type", m_connectorType}, {"connector_config", m_connectorConfig}};
}

QJsonObject HubSimulator::planJson(const QDateTime &t, const Sample &live) const
{
    QString intent = live.action;
    if (!kIntents.contains(intent))
        intent = recommendedAction(live);
    if (!kIntents.contains(intent))
        intent = QStringLiteral("hold");

    // The next two whole hours, as the recommendations present them.
    const QDateTime local = t.toLocalTime();
    const QDateTime hourStart(local.date(), QTime(local.time().hour(), 0), Qt::LocalTime);
    const QDateTime start = hourStart.addSecs(3600).toUTC();
    const QDateTime end = start.addSecs(7200);

    double surplusWh = 0, priceSum = 0;
    int steps = 0;
    for (QDateTime s = start; s < end; s = s.addSecs(300)) {
        surplusWh += qMax(0.0, pvAt(s) - loadAt(s)) * (5.0 / 60.0);
        priceSum += tariffAt(s);
        ++steps;
    }
    const double price = steps ? priceSum / steps : tariffAt(start);
    double planned = 0;
    if (intent != QLatin1String("hold")) {
        planned = surplusWh / 1000.0;
        if (!m_auto)
            planned *= m_powerFrac;
        if (intent == QLatin1String("store")) {
            const double room = (100.0 - live.socPct) / 100.0 * m_setup.batteryCapacityWh / 1000.0;
            planned = qMin(planned, qMax(0.0, room));
        }
    }
    return {{"intent", intent},
            {"window_start_ts", iso(start)},
            {"window_end_ts", iso(end)},
            {"planned_kwh", round3(planned)},
            {"price_per_kwh", round3(price)},
            {"est_gain_kvt", round3(planned * price * kGainKvtPerPriceKwh)},
            {"est_charge_kvt", round3(planned > 0 ? 0.01 + planned * 0.02 : 0.0)}};
}

QJsonObject HubSimulator::controlJson(const QDateTime &t, const Sample &live) const
{
    const bool applied = !m_appliedAction.isEmpty() && t < m_appliedUntil;
    return {{"mode", m_auto ? "auto" : "manual"},
            {"auto", m_auto},
            {"intent", textOrNull(m_intent)},
            {"power_frac", m_powerFrac},
            {"applied_action", applied ? QJsonValue(m_appliedAction) : QJsonValue()},
            {"applied_until", applied ? isoOrNull(m_appliedUntil) : QJsonValue()},
            {"source", textOrNull(m_lastSource)},
            {"requested_at", textOrNull(m_lastRequestedAt)},
            {"updated_at", iso(m_controlUpdatedAt)},
            {"plan", planJson(t, live)}};
}

QJsonObject HubSimulator::aiJson(const Sample &live) const
{
    const QString rec = recommendedAction(live);
    const int surplus = qRound(live.pvW - live.loadW);
    QString status, reason;
    QJsonValue advice;
    if (!m_consent) {
        status = QStringLiteral("consent_required");
        reason = QStringLiteral("AI control is paused until consent is granted.");
    } else {
        status = m_auto ? QStringLiteral("optimizing") : QStringLiteral("manual_override");
        if (rec == QLatin1String("store"))
            reason = QStringLiteral("Surplus of %1 W with the battery at %2 %: storing keeps a reserve for the evening peak.")
                         .arg(surplus).arg(qRound(live.socPct));
        else if (rec == QLatin1String("sell"))
            reason = QStringLiteral("Battery at %1 % is nearly full: exporting the %2 W surplus.")
                         .arg(qRound(live.socPct)).arg(surplus);
        else if (rec == QLatin1String("shift"))
            reason = QStringLiteral("A heavy load is running: moving it into the solar window avoids grid import.");
        else
            reason = QStringLiteral("No surplus right now: keeping normal operation.");
        QJsonObject a{{"mode", "normal"}, {"reason", QStringLiteral("ai_advice_") + rec}};
        if (rec == QLatin1String("sell"))
            a.insert("export_limit_w", qMax(0, surplus));
        else if (rec == QLatin1String("store"))
            a.insert("charge_target_soc", 90);
        advice = a;
    }
    return {{"ai_allowed", m_consent},
            {"ai_status", status},
            {"ai_safety_reason", reason},
            {"ai_advice", advice},
            {"recommended_action", rec},
            {"fallback_order", QJsonArray{"hub_lan", "cloud_relay"}},
            {"endpoint", m_setup.endpoint},
            {"region", m_setup.region}};
}

QJsonObject HubSimulator::tracesJson(int points) const
{
    const int count = qBound(0, points, int(m_history.size()));
    QJsonArray ts, exportW, pvW, powerW, soc;
    for (auto it = m_history.end() - count; it != m_history.end(); ++it) {
        ts.append(iso(it->ts));
        const int pv = qRound(it->pvW);
        const int load = qRound(it->loadW);
        exportW.append(qMax(0, pv - load));
        pvW.append(pv);
        powerW.append(load);
        soc.append(round1(it->socPct));
    }
    auto series = [&ts](const QJsonArray &values) {
        return QJsonObject{{"ts", ts}, {"values", values}};
    };
    return {{"export_w", series(exportW)},
            {"pv_w", series(pvW)},
            {"power_w", series(powerW)},
            {"battery_soc", series(soc)}};
}

QJsonObject HubSimulator::summary(int tracePoints)
{
    advance();
    const QDateTime t = now();
    // The hub reports every ten seconds.
    const QDateTime reported = QDateTime::fromMSecsSinceEpoch(
        t.toMSecsSinceEpoch() / 10000 * 10000, Qt::UTC);
    const double socPct = 100.0 * m_socWh / m_setup.batteryCapacityWh;
    const Sample live = instantSample(reported, socPct);

    const QDate today = t.toLocalTime().date();
    double pvWhToday = 0, exportWhToday = 0;
    const double dtHours = m_stepMs / double(kHourMs);
    for (const Sample &s : m_history) {
        if (s.ts.toLocalTime().date() == today) {
            pvWhToday += s.pvW * dtHours;
            exportWhToday += s.exportW() * dtHours;
        }
    }

    // Whole watts first, so export and import are exactly PV minus load.
    const int pvW = qRound(live.pvW);
    const int loadW = qRound(live.loadW);
    const QJsonObject payload{
        {"power_w", loadW},
        {"pv_w", pvW},
        {"import_w", qMax(0, loadW - pvW)},
        {"export_w", qMax(0, pvW - loadW)},
        {"battery_soc", round1(live.socPct)},
        {"ai_action", recommendedAction(live)},
        {"ai_action_effective", live.action},
        {"kvt_balance", round3(m_setup.kvtOpening + m_exportedWh / 1000.0 * kKvtPerKwh)},
    };
    const QJsonObject profile = profileJson();
    return {
        {"device_id", m_setup.id},
        {"device_status", "active"},
        {"last_seen_ts", iso(reported)},
        {"kpis", QJsonObject{{"events_24h", events24h(t)},
                             {"pv_kwh_today", round3(pvWhToday / 1000.0)},
                             {"export_kwh_today", round3(exportWhToday / 1000.0)}}},
        {"consent", QJsonObject{{"allowed", m_consent},
                                {"reason", textOrNull(m_consentReason)},
                                {"policy_version", m_consentPolicy},
                                {"updated_at", iso(m_consentUpdatedAt)}}},
        {"latest", QJsonObject{{"ts", iso(reported)}, {"payload", payload}}},
        {"profile", profile.isEmpty() ? QJsonValue() : QJsonValue(profile)},
        {"control", controlJson(t, live)},
        {"ai", aiJson(live)},
        {"traces", tracesJson(tracePoints)},
    };
}

QJsonObject HubSimulator::rwaSummary()
{
    advance();
    const QDateTime t = now();
    const bool registered = oracleRegistered(t);
    const bool priceSet = referencePriceSet(t);
    const bool ready = registered && priceSet && !m_wallet.isEmpty();
    QString next;
    if (m_wallet.isEmpty())
        next = QStringLiteral("set_beneficiary_wallet");
    else if (!registered)
        next = QStringLiteral("register_device_on_oracle");
    else if (!priceSet)
        next = QStringLiteral("set_reference_price");
    else
        next = QStringLiteral("ready");

    const double ekwh = registered ? round3(m_setup.ekwhOpening + m_verifiedWh / 1000.0) : 0.0;
    const QString deviceHash = hexDigest(QStringLiteral("kelvora-device:") + m_setup.id, 32);
    const QDateTime regAt = registeredAt();
    QJsonObject price{{"set", priceSet}, {"decimals", 6}};
    if (priceSet) {
        price.insert("value", "128500");
        price.insert("display", 0.1285);
        price.insert("as_of_iso", iso(t.addSecs(-3600)));
        price.insert("source_id", "kelvora-ref-" + m_setup.region);
    } else {
        price.insert("value", QJsonValue());
        price.insert("display", QJsonValue());
        price.insert("as_of_iso", QJsonValue());
        price.insert("source_id", QJsonValue());
    }
    return {
        {"device_id", m_setup.id},
        {"device_id_hash", deviceHash},
        {"oracle", registered ? QJsonValue(hexDigest("kelvora-oracle", 20)) : QJsonValue()},
        {"oracle_device", QJsonObject{{"registered", registered},
                                      {"active", registered},
                                      {"registered_at", registered ? isoOrNull(regAt) : QJsonValue()},
                                      {"device_id_hash", deviceHash}}},
        {"beneficiary_wallet", textOrNull(m_wallet)},
        {"oracle_registered", registered},
        {"oracle_active", registered},
        {"oracle_ready", ready},
        {"next_action", next},
        {"ekwh_token", hexDigest("kelvora-ekwh-token", 20)},
        {"ekwh_balance", QJsonObject{{"raw", rawAmount(ekwh)},
                                     {"display", ekwh},
                                     {"symbol", "eKWH"}}},
        {"reference_price", price},
        {"live_submit_enabled", ready},
    };
}

QJsonObject HubSimulator::sourceDiscovery()
{
    advance();
    const QDateTime t = now();
    const bool ready = m_setup.runtimeReadyForLanScan;
    const QJsonArray discovered = ready ? m_setup.discoveredSources : QJsonArray();
    QJsonArray manual;
    for (const Family &f : kFamilies) {
        bool found = false;
        for (const QJsonValue &d : discovered)
            found = found || d.toObject().value("source_type").toString() == QLatin1String(f.type);
        const char *reason = !ready ? "hub_runtime_required_for_lan_scan"
                                    : found ? "manual_selection_available" : f.reason;
        manual.append(QJsonObject{{"source_type", f.type},
                                  {"display_name", f.label},
                                  {"reason", reason},
                                  {"connector_config", QJsonObject{}}});
    }
    QString status = !ready ? QStringLiteral("awaiting_hub_runtime")
                            : discovered.isEmpty() ? QStringLiteral("no_candidates")
                                                   : QStringLiteral("candidates_found");
    return {{"device_id", m_setup.id},
            {"status", status},
            {"hub", QJsonObject{{"runtime_ready_for_lan_scan", ready},
                                {"last_seen_ts", iso(t)},
                                {"scanned_at", ready ? QJsonValue(iso(t.addSecs(-240))) : QJsonValue()}}},
            {"discovered_sources", discovered},
            {"manual_sources", manual}};
}

QString HubSimulator::applyControl(const QJsonObject &control)
{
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
    if (present(mode) && !QStringList{"auto", "manual", "normal"}.contains(mode.toString()))
        return QStringLiteral("invalid_mode");
    if (present(intent) && !kIntents.contains(intent.toString()))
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
    if (autoValue.isBool())
        m_auto = autoValue.toBool();
    else if (mode.toString() == QLatin1String("auto"))
        m_auto = true;
    else if (mode.toString() == QLatin1String("manual"))
        m_auto = false;
    if (intent.isString())
        m_intent = intent.toString();
    if (frac.isDouble())
        m_powerFrac = frac.toDouble();
    if (!intent.isString() && reason.isString()) {
        // Applying a recommendation holds its action for two hours.
        static const QRegularExpression applied(QStringLiteral("^(?:user_apply|ai_advice)_([a-z]+)$"));
        const auto m = applied.match(reason.toString());
        if (m.hasMatch()) {
            const QString action = m.captured(1);
            if (kIntents.contains(action)) {
                m_appliedAction = action;
                m_appliedUntil = t.addMSecs(kAppliedActionMs);
            } else {
                m_appliedAction.clear();
            }
        }
    }
    m_lastSource = control.value("source").toString();
    m_lastRequestedAt = control.value("requested_at").toString();
    m_controlUpdatedAt = t;
    noteCommand(t);
    return {};
}

void HubSimulator::setConsent(bool allowed, const QString &reason, const QString &policyVersion)
{
    advance();
    m_consent = allowed;
    m_consentReason = reason;
    m_consentPolicy = policyVersion;
    m_consentUpdatedAt = now();
    noteCommand(m_consentUpdatedAt);
}

QString HubSimulator::upsertProfile(const QString &connectorType, const QJsonObject &connectorConfig)
{
    advance();
    const QDateTime t = now();
    if (m_wallet.isEmpty()) {
        // The backend assigns the beneficiary unless the hub brings its own.
        static const QRegularExpression address(QStringLiteral("^0x[0-9a-fA-F]{40}$"));
        const QString offered = connectorConfig.value("beneficiary_wallet").toString().trimmed();
        m_wallet = address.match(offered).hasMatch()
                       ? offered
                       : hexDigest(QStringLiteral("kelvora-beneficiary:") + m_setup.id, 20);
        m_walletSetAt = t;
    }
    m_connectorType = connectorType;
    m_connectorConfig = connectorConfig;
    m_connectorConfig.insert("beneficiary_wallet", m_wallet);
    noteCommand(t);
    return m_wallet;
}
