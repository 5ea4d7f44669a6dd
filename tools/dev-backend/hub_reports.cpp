// What a hub reports: its summary, its oracle summary and its LAN discovery
// document, shaped by its switches.

#include "hub_json.h"
#include "hub_simulator.h"

using namespace hub_json;

namespace {

constexpr qint64 kHourMs = 60 * 60 * 1000;
constexpr qint64 kReportMs = 10 * 1000;
constexpr double kKvtPerKwh = 0.8;
// Turns planned energy times average price into a gain: 2 kWh at 0.265 gives 2 * 0.265 * 8 = 4.24.
constexpr double kGainKvtPerPriceKwh = 8.0;

struct Family
{
    const char *type;
    const char *label;
    const char *reason; // why it needs a manual choice once the hub can scan
};

// sourceDiscovery() compares the type with a candidate's source_type, so the spelling must match
// exactly. The order here is the order of manual_sources.
const Family kFamilies[] = {
    {"fronius", "Fronius", "local_probe_not_found"},
    {"solaredge", "SolarEdge", "api_credentials_required"},
    {"enphase", "Enphase", "cloud_probe_not_found"},
    {"huawei", "Huawei", "api_credentials_required"},
    {"sma", "SMA", "local_probe_not_found"},
    {"modbus_tcp", "Generic Modbus", "manual_host_and_registers_required"},
};

// A device that answers on the LAN but gives no name.
const QJsonObject kUnnamedCandidate{
    {"source_type", "modbus_tcp"},
    {"source_id", "modbus-192-168-1-77-502"},
    {"connector_config", QJsonObject{{"host", "192.168.1.77"}, {"port", 502}}},
};

// The order carries meaning: rwaSummary() treats an index as the number of set-up steps already
// done and also picks entries 0 to 3 by position.
const QStringList kOracleSteps{"set_beneficiary_wallet", "register_device_on_oracle",
                               "set_reference_price", "ready"};

// Fractional hours since local midnight, so 15:30 gives 15.5.
double localHour(const QDateTime &t)
{
    return t.toLocalTime().time().msecsSinceStartOfDay() / double(kHourMs);
}

// Grid price per kWh by local hour: cheap at night, dear at the evening peak.
double tariffAt(const QDateTime &t)
{
    // Upper bounds are exclusive: 15:59 still costs 0.19, while 16:00 already costs 0.34.
    const double h = localHour(t);
    if (h < 6)
        return 0.11;
    if (h < 16)
        return 0.19;
    if (h < 21)
        return 0.34;
    return 0.16;
}

// Token units with 18 decimals, as the chain holds them.
QString rawAmount(double display)
{
    // Rounds to thousandths, then appends fifteen zeros as text to reach 18 decimals: 2.5 becomes
    // 2500 and fifteen zeros. Building a string avoids 64-bit overflow, which would set in a
    // little above 9.2 tokens. Zero is returned early so that it reads "0" and not a run of zeros.
    const qint64 milli = qRound64(display * 1000);
    return milli == 0 ? QStringLiteral("0") : QString::number(milli) + QStringLiteral("000000000000000");
}

// A sell limit is clamped at 0, so a deficit never yields a negative export limit. Actions other
// than sell and store carry just the mode and reason.
QJsonObject advice(const QString &action, int surplusW)
{
    QJsonObject a{{"mode", "normal"}, {"reason", QStringLiteral("ai_advice_") + action}};
    if (action == QLatin1String("sell"))
        a.insert("export_limit_w", qMax(0, surplusW));
    else if (action == QLatin1String("store"))
        a.insert("charge_target_soc", 90);
    return a;
}

} // namespace

// Plans the energy, price, gain and charge for a two-hour window after the current local hour. The
// intent is the live action if it is a known one, else the recommended action, else hold.
PlanDetails HubSimulator::planDetails(const QDateTime &t, const Sample &live) const
{
    QString intent = live.action;
    if (!intents().contains(intent))
        intent = recommendedAction(live);
    if (!intents().contains(intent))
        intent = QStringLiteral("hold");

    // The next two whole hours, as the recommendations present them.
    const QDateTime local = t.toLocalTime();
    // Cuts the local time down to the hour before adding one: at 14:25 the window runs from 15:00
    // to 17:00 local time, stored as UTC.
    const QDateTime hourStart(local.date(), QTime(local.time().hour(), 0), Qt::LocalTime);
    PlanDetails plan;
    plan.intent = intent;
    plan.windowStart = hourStart.addSecs(3600).toUTC();
    plan.windowEnd = plan.windowStart.addSecs(7200);

    double surplusWh = 0, priceSum = 0;
    int steps = 0;
    // Walks the window in five-minute steps, end excluded, which makes 24 samples over two hours.
    for (QDateTime s = plan.windowStart; s < plan.windowEnd; s = s.addSecs(300)) {
        // Watts times 5/60 hours gives watt-hours, so a 1200 W surplus adds 100 Wh. Clamping each
        // step at 0 keeps a deficit from cancelling surplus found in other steps.
        surplusWh += qMax(0.0, pvAt(s) - loadAt(s)) * (5.0 / 60.0);
        priceSum += tariffAt(s);
        ++steps;
    }
    // The plain mean of the sampled tariffs: a window from 15:00 to 17:00 has 12 steps at 0.19 and
    // 12 at 0.34, giving 0.265.
    plan.pricePerKwh = steps ? priceSum / steps : tariffAt(plan.windowStart);
    // Hold skips this block, so the planned energy keeps its initial value whatever the surplus.
    if (intent != QLatin1String("hold")) {
        plan.plannedKwh = surplusWh / 1000.0;
        // The power fraction counts in manual mode alone; automatic mode plans with the full
        // surplus.
        if (!m_control.autoMode)
            plan.plannedKwh *= m_control.powerFrac;
        // Storing can't exceed the free capacity: a 10000 Wh battery at 80 % leaves room for 2
        // kWh. The clamp at 0 covers a charge reading above 100 %.
        if (intent == QLatin1String("store")) {
            const double room = (100.0 - live.socPct) / 100.0 * m_setup.batteryCapacityWh / 1000.0;
            plan.plannedKwh = qMin(plan.plannedKwh, qMax(0.0, room));
        }
    }
    plan.gainKvt = plan.plannedKwh * plan.pricePerKwh * kGainKvtPerPriceKwh;
    // A flat 0.01 plus 0.02 per kWh, so 2 kWh costs 0.05. With nothing planned the flat part is
    // dropped too.
    plan.chargeKvt = plan.plannedKwh > 0 ? 0.01 + plan.plannedKwh * 0.02 : 0.0;
    return plan;
}

// The last report time decides whether an accepted command counts as applied; without a report it
// stays pending.
QJsonObject HubSimulator::controlJson(const std::optional<QDateTime> &reported) const
{
    const QDateTime t = now();
    const ControlState &c = m_control;
    // The applied action lapses at appliedUntil itself; from then on both applied fields are null,
    // even though the state still holds the old values.
    const bool applied = !c.appliedAction.isEmpty() && t < c.appliedUntil;
    QJsonObject o{{"mode", c.autoMode ? "auto" : "manual"},
                  {"auto", c.autoMode},
                  {"intent", textOrNull(c.intent)},
                  {"power_frac", c.powerFrac},
                  {"applied_action", applied ? QJsonValue(c.appliedAction) : QJsonValue()},
                  {"applied_until", applied ? isoOrNull(c.appliedUntil) : QJsonValue()},
                  {"source", textOrNull(m_lastSource)},
                  {"requested_at", textOrNull(m_lastRequestedAt)},
                  {"updated_at", iso(m_controlUpdatedAt)}};
    if (m_commandAcceptedAt.isValid()) {
        // Accepted commands wait for the hub's next report.
        const bool picked = reported && *reported >= m_commandAcceptedAt;
        // Rounds the acceptance time up to the next ten-second mark: 12:00:03 gives 12:00:10, and
        // a time exactly on a mark stays as it is.
        const qint64 acceptedMs = m_commandAcceptedAt.toMSecsSinceEpoch();
        const QDateTime nextReport = QDateTime::fromMSecsSinceEpoch(
            (acceptedMs + kReportMs - 1) / kReportMs * kReportMs, Qt::UTC);
        o.insert("command_status", picked ? "applied" : "pending");
        o.insert("command_accepted_at", iso(m_commandAcceptedAt));
        // Taking the earlier of the two times keeps the applied time from lying after the last
        // report. Neither can precede acceptance, because picked requires a report at or after it.
        o.insert("command_applied_at", picked ? QJsonValue(iso(qMin(nextReport, *reported))) : QJsonValue());
    }
    return o;
}

// Absent consent gives an empty object, which summary() still inserts under "consent".
QJsonObject HubSimulator::consentJson() const
{
    if (m_consent == Consent::Absent)
        return {};
    // Normally a JSON boolean; the Text setting replaces it with the string "true", so a console
    // meets the wrong type for this field.
    QJsonValue allowed = consentGranted();
    if (m_consent == Consent::Text)
        allowed = QStringLiteral("true");
    return {{"allowed", allowed},
            {"reason", textOrNull(m_consentReason)},
            {"policy_version", m_consentPolicy},
            {"updated_at", iso(m_consentUpdatedAt)}};
}

// Builds the answer in stages: the consent flag and endpoint go in first and are present even
// before a first report, while status, advice and recommendation need a live sample.
QJsonObject HubSimulator::aiJson(const std::optional<Sample> &live) const
{
    QJsonObject ai;
    switch (m_consent) {
    case Consent::Granted: ai.insert("ai_allowed", true); break;
    case Consent::Denied: ai.insert("ai_allowed", false); break;
    case Consent::Text: ai.insert("ai_allowed", QStringLiteral("true")); break;
    case Consent::Absent: break;
    }
    if (!m_setup.endpoint.isEmpty()) {
        ai.insert("fallback_order", QJsonArray{"hub_lan", "cloud_relay"});
        ai.insert("endpoint", m_setup.endpoint);
        ai.insert("region", m_setup.region);
    }
    // Without a sample there is nothing to base a recommendation on, so the object ends here with
    // no advice keys.
    if (!live) {
        ai.insert("ai_status", "awaiting_first_check_in");
        return ai;
    }
    const QString rec = recommendedAction(*live);
    // Can be negative when load exceeds PV; advice() clamps it where it becomes an export limit.
    const int surplus = qRound(live->pvW - live->loadW);
    QString status, reason;
    // Consent is checked before the control mode, so lacking it hides both optimizing and
    // manual_override. The advice is then an explicit null and the per-plan advice is left out,
    // but recommended_action is still sent below.
    if (!consentGranted()) {
        status = QStringLiteral("consent_required");
        reason = QStringLiteral("AI control is paused until consent is granted.");
        ai.insert("ai_advice", QJsonValue());
    } else {
        status = m_control.autoMode ? QStringLiteral("optimizing") : QStringLiteral("manual_override");
        if (rec == QLatin1String("store"))
            reason = QStringLiteral(
                         "Surplus of %1 W with the battery at %2 %: storing keeps a reserve for the evening peak.")
                         .arg(surplus)
                         .arg(qRound(live->socPct));
        else if (rec == QLatin1String("sell"))
            reason = QStringLiteral("Battery at %1 % is nearly full: exporting the %2 W surplus.")
                         .arg(qRound(live->socPct)).arg(surplus);
        else if (rec == QLatin1String("shift"))
            reason = QStringLiteral("A heavy load is running: moving it into the solar window avoids grid import.");
        else
            reason = QStringLiteral("No surplus right now: keeping normal operation.");
        ai.insert("ai_advice", advice(rec, surplus));
        QJsonObject byPlan;
        // Gives the advice for all known intents from the same surplus, so a console can show
        // another plan's advice without a new request.
        for (const QString &plan : intents())
            byPlan.insert(plan, advice(plan, surplus));
        ai.insert("ai_advice_by_plan", byPlan);
    }
    ai.insert("ai_status", status);
    ai.insert("ai_safety_reason", reason);
    ai.insert("recommended_action", rec);
    return ai;
}

// An empty object means no connector is set; summary() turns it into null.
QJsonObject HubSimulator::profileJson() const
{
    if (m_connectorType.isEmpty())
        return {};
    QJsonObject profile{{"connector_type", m_connectorType}};
    if (!m_connectorConfig.isEmpty())
        profile.insert("connector_config", m_connectorConfig);
    return profile;
}

QJsonObject HubSimulator::tracesJson(int points) const
{
    // Clamping to the stored sample count keeps the iterator subtraction below inside the history.
    // A negative request gives empty series.
    const int count = qBound(0, points, int(m_history.size()));
    QJsonArray ts, exportW, importW, pvW, powerW, soc;
    for (auto it = m_history.end() - count; it != m_history.end(); ++it) {
        ts.append(iso(it->ts));
        // Rounds before subtracting, as payloadJson() does, so at each point export minus import
        // equals the shown PV minus the shown load.
        const int pv = qRound(it->pvW);
        const int load = qRound(it->loadW);
        exportW.append(qMax(0, pv - load));
        importW.append(qMax(0, load - pv));
        pvW.append(pv);
        powerW.append(load);
        soc.append(round1(it->socPct));
    }
    // All series share one timestamp array, filled in the same loop as the values, so index i
    // means the same moment in each of them.
    auto series = [&ts](const QJsonArray &values) {
        return QJsonObject{{"ts", ts}, {"values", values}};
    };
    return {{"export_w", series(exportW)},
            {"import_w", series(importW)},
            {"pv_w", series(pvW)},
            {"power_w", series(powerW)},
            {"battery_soc", series(soc)}};
}

// ai_action is what the hub recommends and ai_action_effective is what the sample says is in
// force; the two can differ. The balance grows by 0.8 per exported kWh, so 5000 Wh adds 4 to the
// opening balance.
QJsonObject HubSimulator::payloadJson(const Sample &live) const
{
    // Whole watts first, so export and import are exactly PV minus load.
    const int pvW = qRound(live.pvW);
    const int loadW = qRound(live.loadW);
    return {
        {"power_w", loadW},
        {"pv_w", pvW},
        {"import_w", qMax(0, loadW - pvW)},
        {"export_w", qMax(0, pvW - loadW)},
        {"battery_soc", round1(live.socPct)},
        {"ai_action", recommendedAction(live)},
        {"ai_action_effective", live.action},
        {"kvt_balance", round3(m_setup.kvtOpening + m_exportedWh / 1000.0 * kKvtPerKwh)},
    };
}

QJsonObject HubSimulator::kpisJson(const QDateTime &t) const
{
    // Days are split at local midnight, not UTC, and the totals cover just the samples still held
    // in the history.
    const QDate today = t.toLocalTime().date();
    double pvWhToday = 0, exportWhToday = 0;
    // Length of a sample step in hours, which turns watts into watt-hours: with a step of 300000
    // ms, 1200 W adds 100 Wh.
    const double dtHours = m_stepMs / double(kHourMs);
    for (const Sample &s : m_history) {
        if (s.ts.toLocalTime().date() == today) {
            pvWhToday += s.pvW * dtHours;
            exportWhToday += s.exportW() * dtHours;
        }
    }
    return {{"events_24h", events24h(t)},
            {"pv_kwh_today", round3(pvWhToday / 1000.0)},
            {"export_kwh_today", round3(exportWhToday / 1000.0)}};
}

// Calls advance() before reading any state, then lets the last report time decide how much is
// filled in: without one, payload-based fields, KPIs and traces stay empty.
QJsonObject HubSimulator::summary(int tracePoints)
{
    advance();
    const QDateTime t = now();
    const std::optional<QDateTime> reported = lastReport(t);
    QJsonObject out{{"device_id", m_setup.id}, {"device_status", m_switches.status}};
    switch (m_switches.lastSeen) {
    case HubSwitches::LastSeen::Live:
    case HubSwitches::LastSeen::Ago:
        // The dereference relies on lastReport() returning a value for both Live and Ago; a change
        // there must keep that true.
        out.insert("last_seen_ts", iso(*reported));
        break;
    case HubSwitches::LastSeen::Text:
        out.insert("last_seen_ts", m_switches.lastSeenText);
        break;
    // Neither case writes the key, so last_seen_ts is missing rather than null.
    case HubSwitches::LastSeen::Absent:
    case HubSwitches::LastSeen::Never:
        break;
    }
    out.insert("consent", consentJson());

    // A hub that never reported has no control state until it is sent a command.
    QJsonObject control = reported || m_commandAcceptedAt.isValid() ? controlJson(reported) : QJsonObject();
    QJsonObject kpis, payload;
    std::optional<Sample> live;
    if (reported) {
        // Samples at the report time, not at now, so the payload's values belong to the timestamp
        // sent with it. Stored watt-hours become a percentage: 6000 of 10000 Wh gives 60.
        live = instantSample(*reported, 100.0 * m_socWh / m_setup.batteryCapacityWh);
        payload = payloadJson(*live);
        planDetails(t, *live).placeInto(m_switches.planDetails, control, payload);
        kpis = kpisJson(t);
    }
    // Runs after placeInto() has been handed control and payload, so plan details placed there are
    // converted as well. Traces and the ai object are not converted.
    if (m_switches.numbersAsText) {
        payload = numbersAsText(payload);
        control = numbersAsText(control);
        kpis = numbersAsText(kpis);
    }
    out.insert("kpis", kpis);
    if (reported)
        out.insert("latest", QJsonObject{{"ts", iso(*reported)}, {"payload", payload}});
    const QJsonObject profile = profileJson();
    out.insert("profile", profile.isEmpty() ? QJsonValue() : QJsonValue(profile));
    out.insert("control", control.isEmpty() ? QJsonValue() : QJsonValue(control));
    out.insert("ai", aiJson(live));
    out.insert("traces", reported ? tracesJson(tracePoints) : QJsonObject());
    return out;
}

// Layers its state in a fixed order: the live values, then a forced set-up step, then the
// reference price override. Readiness and the next action are worked out from the result, so
// moving a layer changes which one wins.
QJsonObject HubSimulator::rwaSummary()
{
    advance();
    const QDateTime t = now();
    bool registered = oracleRegistered(t);
    bool priceSet = referencePriceSet(t);
    QString wallet = m_wallet;
    const QString forced = m_switches.nextAction;
    // An empty or unknown name gives -1 and leaves the live state alone. For "set_reference_price"
    // the index is 2: the wallet is present and the device registered, but no price is set.
    if (const qsizetype step = kOracleSteps.indexOf(forced); step >= 0) {
        // The oracle as it stands at that step of its set-up.
        wallet = step == 0 ? QString() : walletOrAssigned();
        registered = step >= 2;
        priceSet = step >= 3;
    }
    // Comes after the forced step and so overrides the price that step implied.
    if (m_switches.referencePrice != HubSwitches::Override::Live)
        priceSet = m_switches.referencePrice == HubSwitches::Override::Set;
    const bool ready = registered && priceSet && !wallet.isEmpty();
    QString next = forced;
    // A forced name is sent unchanged, even an unknown one. Otherwise the first unmet condition
    // names the next step.
    if (next.isEmpty()) {
        if (wallet.isEmpty())
            next = kOracleSteps[0];
        else if (!registered)
            next = kOracleSteps[1];
        else if (!priceSet)
            next = kOracleSteps[2];
        else
            next = kOracleSteps[3];
    }

    // Verified energy counts once the device is registered: 2500 Wh adds 2.5 to the opening
    // balance. A balance switch replaces the result even for an unregistered device.
    double ekwh = registered ? round3(m_setup.ekwhOpening + m_verifiedWh / 1000.0) : 0.0;
    if (m_switches.balance)
        ekwh = *m_switches.balance;
    const QString deviceHash = hexDigest(QStringLiteral("kelvora-device:") + m_setup.id, 32);
    QJsonObject price{{"set", priceSet}, {"decimals", 6}};
    if (priceSet) {
        // The same price in two forms: 128500 with 6 decimals is 0.1285, so the two must change
        // together.
        price.insert("value", "128500");
        price.insert("display", 0.1285);
        price.insert("as_of_iso", iso(t.addSecs(-3600)));
        price.insert("source_id", "kelvora-ref-" + (m_setup.region.isEmpty() ? "eu" : m_setup.region));
    } else {
        // Keeps the keys with null values, so the object has the same shape with or without a
        // price.
        for (const char *key : {"value", "display", "as_of_iso", "source_id"})
            price.insert(QLatin1String(key), QJsonValue());
    }
    QJsonObject balance{{"raw", rawAmount(ekwh)}, {"display", ekwh}, {"symbol", "eKWH"}};
    if (m_switches.numbersAsText) {
        price = numbersAsText(price);
        balance = numbersAsText(balance);
    }
    const QDateTime regAt = registeredAt();
    QJsonObject out{
        {"device_id", m_setup.id},
        {"device_id_hash", deviceHash},
        {"oracle", registered ? QJsonValue(hexDigest("kelvora-oracle", 20)) : QJsonValue()},
        {"oracle_device", QJsonObject{{"registered", registered},
                                      {"active", registered},
                                      {"registered_at", registered ? isoOrNull(regAt) : QJsonValue()},
                                      {"device_id_hash", deviceHash}}},
        {"beneficiary_wallet", textOrNull(wallet)},
        {"oracle_registered", registered},
        {"oracle_active", registered},
        {"oracle_ready", ready},
        {"next_action", next},
        {"ekwh_token", hexDigest("kelvora-ekwh-token", 20)},
        {"reference_price", price},
        {"live_submit_enabled", ready},
    };
    if (!m_switches.balanceAbsent)
        out.insert("ekwh_balance", balance);
    return out;
}

QJsonArray HubSimulator::discoveredSources(const QDateTime &t) const
{
    using Discovery = HubSwitches::Discovery;
    switch (m_switches.discovery) {
    case Discovery::NotReady:
    case Discovery::NoCandidates:
        return {};
    case Discovery::Scanning:
        // While the scan runs the list is empty; at the end time itself the candidates appear.
        // sourceDiscovery() uses the same limit and the same time for its scanning flag, so status
        // and list agree.
        return t < m_scanStartedAt.addSecs(m_switches.scanSeconds) ? QJsonArray() : m_setup.lanCandidates;
    case Discovery::Candidates:
        return m_setup.lanCandidates;
    case Discovery::Unnamed: {
        // Appends to a copy, leaving the configured candidates unchanged for later requests.
        QJsonArray list = m_setup.lanCandidates;
        list.append(kUnnamedCandidate);
        return list;
    }
    }
    return {};
}

QJsonObject HubSimulator::sourceDiscovery()
{
    advance();
    const QDateTime t = now();
    using Discovery = HubSwitches::Discovery;
    const bool ready = m_switches.discovery != Discovery::NotReady;
    const QDateTime scanEnd = m_scanStartedAt.addSecs(m_switches.scanSeconds);
    const bool scanning = m_switches.discovery == Discovery::Scanning && t < scanEnd;
    const QJsonArray discovered = discoveredSources(t);
    QJsonArray manual;
    for (const Family &f : kFamilies) {
        bool found = false;
        for (const QJsonValue &d : discovered)
            found = found || d.toObject().value("source_type").toString() == QLatin1String(f.type);
        // A hub that isn't ready gives one shared reason for all families. Otherwise a discovered
        // type is offered for manual selection, and the rest use their own reason from the table.
        const char *reason = !ready ? "hub_runtime_required_for_lan_scan"
                                    : found ? "manual_selection_available" : f.reason;
        manual.append(QJsonObject{{"source_type", f.type},
                                  {"display_name", f.label},
                                  {"reason", reason},
                                  {"connector_config", QJsonObject{}}});
    }
    // Order matters: the list is also empty when the hub isn't ready or is still scanning, so both
    // are tested before an empty list is reported as no_candidates.
    QString status = !ready                 ? QStringLiteral("awaiting_hub_runtime")
                     : scanning             ? QStringLiteral("scanning")
                     : discovered.isEmpty() ? QStringLiteral("no_candidates")
                                            : QStringLiteral("candidates_found");
    // Stays null until a scan has finished. A simulated scan reports its own end time, while the
    // other ready modes report a scan four minutes before now.
    QJsonValue scannedAt;
    if (ready && !scanning)
        scannedAt = iso(m_switches.discovery == Discovery::Scanning ? scanEnd : t.addSecs(-240));
    const std::optional<QDateTime> reported = lastReport(t);
    return {{"device_id", m_setup.id},
            {"status", status},
            {"hub", QJsonObject{{"runtime_ready_for_lan_scan", ready},
                                {"scanning", scanning},
                                {"last_seen_ts", reported ? QJsonValue(iso(*reported)) : QJsonValue()},
                                {"scanned_at", scannedAt}}},
            {"discovered_sources", discovered},
            {"manual_sources", manual}};
}
