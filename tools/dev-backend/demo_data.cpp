/*
 * Builds the demo world as plain values: four hub set-ups and three accounts that refer to them by
 * id. The set-ups cover different stages, from a hub registered on the oracle to one that never
 * reported. Each call builds new values, so changing a result affects no other caller. The backend
 * makes simulators from hubs() and fills its store from accounts(); the two meet only through the
 * hub ids, which must agree.
 */
#include "demo_data.h"

#include "demo_accounts.h"

namespace {

// References, so these short names are the shared demo ids themselves and cannot drift from them.
const QString &kHome = demo::kHomeHub;
const QString &kCabin = demo::kCabinHub;
const QString &kWorkshop = demo::kWorkshopHub;
const QString &kFresh = demo::kFreshHub;

QJsonObject candidate(const char *type, const char *name, const QString &id, const QJsonObject &config)
{
    return {{"source_type", type}, {"display_name", name}, {"source_id", id}, {"connector_config", config}};
}

// A hub set up long ago: consent given, inverter found on the LAN,
// registered on the oracle.
HubSimulator::Setup home()
{
    HubSimulator::Setup s;
    s.id = kHome;
    s.seed = 0x4b56'0001;
    s.pvPeakW = 5600;
    s.baseLoadW = 480;
    s.batteryCapacityWh = 10000;
    s.initialSocPct = 62;
    s.consent = HubSimulator::Consent::Granted;
    s.profile = HubSimulator::Profile::Lan;
    s.beneficiaryWallet = QStringLiteral("0x5e1F0b7d3C2a9E84f6D1c0B3a7E9d2F4c6A8b0E1");
    s.oracleRegistered = true;
    s.referencePriceSet = true;
    s.kvtOpening = 42.5;
    s.ekwhOpening = 118.4;
    s.lanCandidates = QJsonArray{
        candidate("fronius", "Fronius Symo 8.2 (192.168.1.40)", "fronius-192-168-1-40",
                  {{"host", "192.168.1.40"}, {"port", 80}, {"protocol", "solar_api_v1"}}),
        candidate("modbus_tcp", "Modbus TCP device (192.168.1.52:502)", "modbus-192-168-1-52-502",
                  {{"host", "192.168.1.52"}, {"port", 502}, {"unit_id", 1}}),
    };
    s.endpoint = QStringLiteral("https://relay.kelvora.example/v1/hubs/KV-HUB-0001");
    s.region = QStringLiteral("eu-central-1");
    return s;
}

// A hub paired yesterday: no consent, no inverter source, no wallet.
HubSimulator::Setup cabin()
{
    HubSimulator::Setup s;
    s.id = kCabin;
    s.seed = 0x4b56'0002;
    s.pvPeakW = 3800;
    s.baseLoadW = 320;
    s.batteryCapacityWh = 6000;
    s.initialSocPct = 35;
    s.lanCandidates = QJsonArray{
        candidate("solaredge", "SolarEdge SE5000H (10.0.0.31)", "solaredge-10-0-0-31",
                  {{"host", "10.0.0.31"}, {"port", 1502}}),
    };
    // Only the starting value: the candidate above stays in the set-up, although discovery begins
    // by finding none.
    s.switches.discovery = HubSwitches::Discovery::NoCandidates;
    s.endpoint = QStringLiteral("https://relay.kelvora.example/v1/hubs/KV-HUB-0002");
    s.region = QStringLiteral("eu-west-1");
    return s;
}

// A hub on a second site, out of touch for two hours, held in manual mode,
// with a profile saved before connector configs existed.
HubSimulator::Setup workshop()
{
    HubSimulator::Setup s;
    s.id = kWorkshop;
    s.seed = 0x4b56'0003;
    s.pvPeakW = 9000;
    s.baseLoadW = 900;
    s.batteryCapacityWh = 15000;
    s.initialSocPct = 71;
    s.consent = HubSimulator::Consent::Granted;
    s.autoMode = false;
    s.intent = QStringLiteral("hold");
    s.profile = HubSimulator::Profile::Legacy;
    s.beneficiaryWallet = QStringLiteral("0x9A3c51E07bD2f84C6e1a0B5d7F3c9e2A4b6D8f01");
    s.oracleRegistered = true;
    s.kvtOpening = 7.25;
    s.ekwhOpening = 12.5;
    s.lanCandidates = QJsonArray{
        candidate("sma", "SMA Sunny Tripower 10.0 (192.168.20.15)", "sma-192-168-20-15",
                  {{"host", "192.168.20.15"}, {"port", 502}, {"unit_id", 3}}),
    };
    // The id KV HUB/3 in percent-encoded form: the space is %20 and the slash %2F, which keeps it
    // one path segment.
    s.endpoint = QStringLiteral("https://relay-2.kelvora.example/v1/hubs/KV%20HUB%2F3");
    s.region = QStringLiteral("eu-north-1");
    s.switches.status = QStringLiteral("offline");
    s.switches.lastSeen = HubSwitches::LastSeen::Ago;
    // 7200 seconds, the number that goes with Ago above.
    s.switches.lastSeenAgoS = 2 * 3600;
    s.switches.planDetails = HubSwitches::PlanDetails::Partial;
    s.switches.referencePrice = HubSwitches::Override::Unset;
    return s;
}

// A hub assigned to a new account that has not checked in yet.
HubSimulator::Setup fresh()
{
    HubSimulator::Setup s;
    s.id = kFresh;
    s.seed = 0x4b56'0004;
    s.pvPeakW = 4200;
    s.baseLoadW = 380;
    s.batteryCapacityWh = 8000;
    s.initialSocPct = 50;
    s.consent = HubSimulator::Consent::Absent;
    s.lanCandidates = QJsonArray{
        candidate("huawei", "Huawei SUN2000 (192.168.0.60)", "huawei-192-168-0-60",
                  {{"host", "192.168.0.60"}, {"port", 502}}),
    };
    s.switches.status = QStringLiteral("assigned");
    s.switches.lastSeen = HubSwitches::LastSeen::Never;
    s.switches.discovery = HubSwitches::Discovery::NotReady;
    return s;
}

} // namespace

namespace demo_data {

QList<HubSimulator::Setup> hubs()
{
    return {home(), cabin(), workshop(), fresh()};
}

// Repeats the ids of hubs() by hand and in the same order, without building the set-ups; a hub
// added there has to be added here too.
QStringList hubIds()
{
    return {kHome, kCabin, kWorkshop, kFresh};
}

// The fields are email, devices and default hub. An id listed here needs a hub of that id in
// hubs(), or the backend answers device_not_found for it. The password is not set here; DevBackend
// gives all three accounts the one from its options.
QList<Account> accounts()
{
    return {
        {demo::kEmail, {kHome, kCabin, kWorkshop}, kHome},
        {demo::kEmptyEmail, {}, {}},
        {demo::kNewEmail, {kFresh}, kFresh},
    };
}

} // namespace demo_data
