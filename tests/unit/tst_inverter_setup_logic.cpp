// The inverter setup rules: how a source type is read, what the hub has
// stored, the discovery document, and the connector config a save sends.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "features/inverter_setup/inverter_setup_logic.h"

#include <optional>

using namespace inverter_setup;
using OptSummary = std::optional<DeviceSummary>;

namespace {

// Text that does not parse gives a null document, whose object is empty. A typing mistake in a row
// therefore shows up as a summary without a profile, not as a parse error.
OptSummary summaryOf(const QByteArray &json)
{
    return DeviceSummary::fromJson(QJsonDocument::fromJson(json).object());
}

// As with summaryOf, broken JSON and a top level that is not an object both come back as an empty
// object, so check the literal first when a row fails unexpectedly.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

const QByteArray kLanProfile = R"({"last_seen_ts": "2026-12-16T01:00:00Z", "profile": {
    "connector_type": "Bluetooth \u0028Universal\u0029",
    "connector_config": {"hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "sma",
                         "source_discovery_status": "lan_candidate_selected", "selected_source_id": "sma-1",
                         "beneficiary_wallet": "0x1111111111111111111111111111111111111111",
                         "endpoint": "https:\/\/relay.example/h1", "fallback": true}}})";

} // namespace

// The rules are free functions without state, so each slot only builds JSON, calls them and
// compares. The slots are independent, and those with a _data partner run once for each of its
// rows.
class TestInverterSetupLogic : public QObject
{
    Q_OBJECT
private slots:
    // Normalizing trims, lower-cases and turns blanks into underscores, then maps known aliases
    // onto a family type. The label is looked up from the result, so every spelling of a family
    // gets the same name.
    void normalizeSourceType_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("label");
        QTest::newRow("SMA with blanks") << " SMA " << "sma" << "SMA";
        QTest::newRow("family as is") << "fronius" << "fronius" << "Fronius";
        // The underscore form is an alias, not a family type: it becomes "solaredge". The two rows
        // below show that case makes no difference to the lookup.
        QTest::newRow("solar_edge") << "solar_edge" << "solaredge" << "SolarEdge";
        QTest::newRow("Solar_Edge") << "Solar_Edge" << "solaredge" << "SolarEdge";
        QTest::newRow("SOLAREDGE") << "SOLAREDGE" << "solaredge" << "SolarEdge";
        // "Generic Modbus" first becomes "generic_modbus", which is an alias of "modbus_tcp". The
        // label text can therefore be fed back in and gives the same type.
        QTest::newRow("Generic Modbus") << "Generic Modbus" << "modbus_tcp" << "Generic Modbus";
        QTest::newRow("generic_modbus") << "generic_modbus" << "modbus_tcp" << "Generic Modbus";
        QTest::newRow("modbus") << "Modbus" << "modbus_tcp" << "Generic Modbus";
        // Not a family: the label is the argument unchanged.
        QTest::newRow("Bluetooth (Universal)") << "Bluetooth (Universal)" << "bluetooth_(universal)"
                                               << "Bluetooth (Universal)";
        // Each blank becomes its own underscore, so two blanks give two; runs are not merged. The
        // label keeps the original spelling.
        QTest::newRow("custom type with spaces") << "Victron GX  Two" << "victron_gx__two" << "Victron GX  Two";
        QTest::newRow("empty") << "" << "" << "";
        // Trimming leaves an empty type, yet the label is still the three blanks, since an unknown
        // type returns its argument untouched.
        QTest::newRow("blank") << "   " << "" << "   ";
    }
    void normalizeSourceType()
    {
        QFETCH(QString, raw);
        QFETCH(QString, normalized);
        QFETCH(QString, label);
        // The namespace is needed: inside the class the plain name finds the test slot, which
        // takes no arguments and hides the function being tested.
        QCOMPARE(inverter_setup::normalizeSourceType(raw), normalized);
        QCOMPARE(labelForSourceType(raw), label);
    }

    // The order matters because manualSources offers the built-in families in it, and "fronius",
    // the first, is also the type used when nothing is stored or chosen.
    void familiesInOrder()
    {
        QStringList types;
        for (const Family &family : families())
            types << QString::fromUtf8(family.type);
        QCOMPARE(types, (QStringList{"fronius", "solaredge", "enphase", "huawei", "sma", "modbus_tcp"}));
    }

    // Saved, effective and transport types by what the hub stored and what was chosen.
    void storedTypes_data()
    {
        QTest::addColumn<QByteArray>("summary"); // empty: no summary
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<QString>("transport");
        using Opt = std::optional<QString>;
        const QString bt = "Bluetooth (Universal)";
        QTest::newRow("no summary") << QByteArray() << Opt() << "" << "fronius" << bt;
        QTest::newRow("no profile") << QByteArray("{}") << Opt() << "" << "fronius" << bt;
        // The connector type may name only the hub's transport. It is no inverter family, so
        // nothing counts as saved and the effective type falls back to the default.
        QTest::newRow("transport name only")
            << QByteArray(R"({"profile": {"connector_type": "Bluetooth \u0028Universal\u0029"}})") << Opt() << ""
            << "fronius" << bt;
        // The transport is passed on as stored, without turning the snake case into the display
        // name; a save would otherwise rewrite the hub's value.
        QTest::newRow("transport in snake case")
            << QByteArray(R"({"profile": {"connector_type": "bluetooth_universal"}})") << Opt() << "" << "fronius"
            << "bluetooth_universal";
        // The same summary gives a normalized source type but a transport that is only trimmed: "
        // Solar_Edge " becomes "solaredge", while " BT " keeps its capitals as "BT".
        QTest::newRow("source type in the config") << QByteArray(
            R"({"profile": {"connector_type": " BT ", "connector_config": {"source_connector_type": " Solar_Edge "}}})")
                                                   << Opt() << "solaredge"
                                                   << "solaredge"
                                                   << "BT";
        // "victron_gx" is no known family, so it is passed over and "SMA" is tried, giving "sma"
        // as the saved type. The transport still shows the stored capitals.
        QTest::newRow("custom source type: connector type tried") << QByteArray(
            R"({"profile": {"connector_type": "SMA", "connector_config": {"source_connector_type": "victron_gx"}}})")
                                                                  << Opt() << "sma"
                                                                  << "sma"
                                                                  << "SMA";
        // Both stored values fail the family test here, so the saved type is empty even though the
        // config names a source.
        QTest::newRow("custom source type, transport connector") << QByteArray(
            R"({"profile": {"connector_type": "Bluetooth \u0028Universal\u0029", "connector_config": {"source_connector_type": "victron_gx"}}})")
                                                                 << Opt() << ""
                                                                 << "fronius" << bt;
        // A config that is plain text is ignored although it spells a family; the connector type
        // decides.
        QTest::newRow("config not an object")
            << QByteArray(R"({"profile": {"connector_type": "huawei", "connector_config": "sma"}})") << Opt()
            << "huawei" << "huawei" << "huawei";
        QTest::newRow("blank connector type")
            << QByteArray(R"({"profile": {"connector_type": "  "}})") << Opt() << "" << "fronius" << bt;
        // The choice is normalized like any other type and outranks the stored "sma", but only in
        // the effective type. Saved and transport keep describing what the hub has.
        QTest::newRow("choice wins") << kLanProfile << Opt(" Generic Modbus ") << "sma" << "modbus_tcp" << bt;
        // A choice of blanks counts as no choice, so the stored type comes through instead of an
        // empty one.
        QTest::newRow("blank choice") << kLanProfile << Opt(" ") << "sma" << "sma" << bt;
        // Unlike a stored type, a chosen one need not be a known family: "Victron GX" is
        // normalized and used.
        QTest::newRow("custom choice") << QByteArray() << Opt("Victron GX") << "" << "victron_gx" << bt;
    }
    void storedTypes()
    {
        QFETCH(QByteArray, summary);
        QFETCH(std::optional<QString>, selected);
        QFETCH(QString, saved);
        QFETCH(QString, effective);
        QFETCH(QString, transport);
        // Empty bytes mean that no summary is loaded, which is not the same as "{}", a summary
        // without a profile. The first two rows show that both end in the same defaults.
        const OptSummary s = summary.isEmpty() ? OptSummary() : summaryOf(summary);
        QCOMPARE(savedSourceType(s), saved);
        QCOMPARE(effectiveSourceType(selected, s), effective);
        QCOMPARE(transportConnectorType(s), transport);
    }

    void document()
    {
        // Readiness needs a real JSON true inside a hub object. A missing document, the text
        // "true" and a hub sent as an array all read as not ready, so a scan is not offered on a
        // doubtful answer.
        QVERIFY(!hubReadyForLanScan(std::nullopt));
        QVERIFY(hubReadyForLanScan(objectOf(R"({"hub": {"runtime_ready_for_lan_scan": true}})")));
        QVERIFY(!hubReadyForLanScan(objectOf(R"({"hub": {"runtime_ready_for_lan_scan": "true"}})")));
        QVERIFY(!hubReadyForLanScan(objectOf(R"({"hub": [true]})")));

        // A missing document and a null status both mean that the user must enter the data. Other
        // values are passed on as text, so the number 3 becomes "3" and an unknown status is kept.
        QCOMPARE(discoveryStatus(std::nullopt), QString("manual_input_required"));
        QCOMPARE(discoveryStatus(objectOf(R"({"status": null})")), QString("manual_input_required"));
        QCOMPARE(discoveryStatus(objectOf(R"({"status": "scanning"})")), QString("scanning"));
        QCOMPARE(discoveryStatus(objectOf(R"({"status": 3})")), QString("3"));

        // Entries that are not objects are skipped and the rest keep their order, so the "huawei"
        // entry moves from position 3 to 1. An object in place of the list gives no sources.
        const QJsonObject doc
            = objectOf(R"({"discovered_sources": [{"source_type": "sma"}, 4, "x", {"source_type": "huawei"}]})");
        QCOMPARE(discoveredSources(doc).size(), 2);
        QCOMPARE(discoveredSources(doc).at(1).value("source_type").toString(), QString("huawei"));
        QVERIFY(discoveredSources(objectOf(R"({"discovered_sources": {"a": 1}})")).isEmpty());
    }

    // The built-in families stand in unless the server sent a non-empty list.
    void manualSources_data()
    {
        QTest::addColumn<QByteArray>("document"); // empty: none loaded
        QTest::addColumn<QStringList>("types");
        const QStringList builtIn{"fronius", "solaredge", "enphase", "huawei", "sma", "modbus_tcp"};
        QTest::newRow("no document") << QByteArray() << builtIn;
        QTest::newRow("absent") << QByteArray("{}") << builtIn;
        QTest::newRow("empty list") << QByteArray(R"({"manual_sources": []})") << builtIn;
        QTest::newRow("not a list") << QByteArray(R"({"manual_sources": {"source_type": "sma"}})") << builtIn;
        QTest::newRow("server list") << QByteArray(
            R"({"manual_sources": [{"source_type": "sma"}, 1, {"source_type": "x"}]})")
                                     << QStringList{"sma", "x"};
        // The check for an empty list comes before the filter. This list has three entries, so the
        // built-in families are not used, and filtering then leaves nothing.
        QTest::newRow("no objects in it") << QByteArray(R"({"manual_sources": [1, "sma", null]})") << QStringList();
    }
    void manualSources()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, types);
        // Empty bytes stand for a discovery document that was not loaded, while "{}" is a loaded
        // one without the key; both lead to the built-in list.
        const std::optional<QJsonObject> doc = document.isEmpty() ? std::nullopt
                                                                  : std::optional<QJsonObject>(objectOf(document));
        // Qualified for the same reason as in normalizeSourceType: the slot's own name would hide
        // the function.
        const QList<QJsonObject> list = inverter_setup::manualSources(doc);
        QStringList got;
        for (const QJsonObject &entry : list)
            got << entry.value("source_type").toString();
        QCOMPARE(got, types);
        if (document.isEmpty()) {
            // Pins one built-in entry in full. It has the same keys as an entry from the server,
            // including an empty connector_config, so chooseManual and the title functions can
            // treat both kinds alike.
            QCOMPARE(list.last(), (QJsonObject{{"source_type", "modbus_tcp"}, {"display_name", "Generic Modbus"},
                                               {"reason", "manual_selection_available"},
                                               {"connector_config", QJsonObject()}}));
        }
    }

    // Codes are matched exactly, with case. A missing or unknown code gets the "available" text,
    // so a new server code shows a usable label and not the raw code.
    void manualReason_data()
    {
        QTest::addColumn<QJsonValue>("reason");
        QTest::addColumn<QString>("label");
        QTest::newRow("runtime") << QJsonValue("hub_runtime_required_for_lan_scan")
                                 << "Hub runtime needs first live check-in before LAN scan";
        QTest::newRow("credentials") << QJsonValue("api_credentials_required")
                                     << "Needs site credentials before cloud detection can run";
        QTest::newRow("registers") << QJsonValue("manual_host_and_registers_required")
                                   << "Needs local host and register map details";
        QTest::newRow("local probe") << QJsonValue("local_probe_not_found")
                                     << "No local candidate was returned from the current context";
        QTest::newRow("cloud probe") << QJsonValue("cloud_probe_not_found") << "Cloud probe did not return a site yet";
        QTest::newRow("available") << QJsonValue("manual_selection_available") << "Manual setup available";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "Manual setup available";
        QTest::newRow("other case") << QJsonValue("Cloud_probe_not_found") << "Manual setup available";
    }
    void manualReason()
    {
        QFETCH(QJsonValue, reason);
        QFETCH(QString, label);
        QJsonObject entry;
        if (!reason.isUndefined())
            entry.insert("reason", reason);
        QCOMPARE(manualReasonLabel(entry), label);
    }

    // The two title functions differ only for a blank display name: a discovered source then falls
    // back to its type's label, a manual one shows the blanks as they are. Without a name both use
    // the label, and a custom type is its own label.
    void titles_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("discovered");
        QTest::addColumn<QString>("manual");
        QTest::newRow("named") << QByteArray(R"({"source_type": "sma", "display_name": "Roof SMA"})") << "Roof SMA"
                               << "Roof SMA";
        QTest::newRow("unnamed family") << QByteArray(R"({"source_type": "Solar_Edge"})") << "SolarEdge" << "SolarEdge";
        QTest::newRow("blank name") << QByteArray(R"({"source_type": "huawei", "display_name": "  "})") << "Huawei"
                                    << "  ";
        QTest::newRow("unnamed custom") << QByteArray(R"({"source_type": "victron_gx"})") << "victron_gx"
                                        << "victron_gx";
    }
    void titles()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, discovered);
        QFETCH(QString, manual);
        QCOMPARE(discoveredTitle(objectOf(entry)), discovered);
        QCOMPARE(manualTitle(objectOf(entry)), manual);
    }

    void choices()
    {
        // A discovered entry gives all four parts of a choice: the type is normalized, the id
        // trimmed, the config copied, and the status set to a fixed value that the save sends on.
        const Choice found = chooseDiscovered(objectOf(
            R"({"source_type": " SMA ", "source_id": "  sma-7  ", "connector_config": {"host": "10.0.0.7"}})"));
        QCOMPARE(found.sourceType, std::optional<QString>("sma"));
        QCOMPARE(found.sourceId, std::optional<QString>("sma-7"));
        QCOMPARE(found.connectorConfig, std::optional<QJsonObject>(QJsonObject{{"host", "10.0.0.7"}}));
        QCOMPARE(found.discoveryStatus, QString("lan_candidate_selected"));

        // A blank id becomes no id at all, so no empty key is saved. A config that is not an
        // object becomes an empty object and not a missing one, which still marks the config as
        // chosen.
        const Choice noId
            = chooseDiscovered(objectOf(R"({"source_type": "fronius", "source_id": " ", "connector_config": 3})"));
        QCOMPARE(noId.sourceId, std::nullopt);
        QCOMPARE(noId.connectorConfig, std::optional<QJsonObject>(QJsonObject()));

        // A manual entry's id is dropped even when it has one, since an id stands only for a
        // source found by discovery.
        const Choice manual = chooseManual(objectOf(R"({"source_type": "Generic Modbus", "source_id": "m-1"})"));
        QCOMPARE(manual.sourceType, std::optional<QString>("modbus_tcp"));
        QCOMPARE(manual.sourceId, std::nullopt);
        QCOMPARE(manual.discoveryStatus, QString("manual_selected"));
        // A default Choice must read as not made; connectorConfig relies on this for the rows in
        // which nothing is picked.
        QVERIFY(!Choice().made());
    }

    // The body's connector config: stored config, the page's keys in order,
    // the chosen entry over them except for protected keys, then the id.
    void connectorConfig_data()
    {
        QTest::addColumn<QByteArray>("summary"); // empty: none
        QTest::addColumn<QByteArray>("entry");   // empty: no choice
        QTest::addColumn<bool>("discovered");
        QTest::addColumn<QByteArray>("expected");

        // With nothing stored or chosen, four defaults are still sent and there is no
        // selected_source_id key at all, not an empty one.
        QTest::newRow("no summary, no choice") << QByteArray() << QByteArray() << false << QByteArray(R"({
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "fronius",
            "source_discovery_status": "manual_selected", "source_detection_transport": "desktop_lan_setup"})");
        // Nothing chosen: the stored status and source id stay.
        QTest::newRow("stored facts kept") << kLanProfile << QByteArray() << false << QByteArray(R"({
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "sma",
            "source_discovery_status": "lan_candidate_selected", "selected_source_id": "sma-1",
            "source_detection_transport": "desktop_lan_setup",
            "beneficiary_wallet": "0x1111111111111111111111111111111111111111",
            "endpoint": "https:\/\/relay.example/h1", "fallback": true})");
        // A manual choice clears the stored source id.
        QTest::newRow("manual after stored id") << kLanProfile
            << QByteArray(R"({"source_type": "huawei", "connector_config": {"port": 502}})") << false << QByteArray(R"({
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "huawei",
            "source_discovery_status": "manual_selected", "source_detection_transport": "desktop_lan_setup",
            "beneficiary_wallet": "0x1111111111111111111111111111111111111111",
            "endpoint": "https:\/\/relay.example/h1", "fallback": true, "port": 502})");
        // The entry may describe the source, also its type, but never the
        // wallet or the id the page sets.
        QTest::newRow("discovered entry over the draft") << kLanProfile << QByteArray(R"({
            "source_type": "modbus_tcp", "source_id": " mb-9 ", "display_name": "Modbus",
            "connector_config": {"source_connector_type": "modbus_rtu", "host": "10.0.0.9", "hub_transport": "wifi",
                                 "beneficiary_wallet": "0x2222222222222222222222222222222222222222",
                                 "Payout_Wallet": "0x3", "beneficiary": "evil", "selected_source_id": "other"}})")
            << true << QByteArray(R"({
            "hub_transport": "wifi", "source_connector_type": "modbus_rtu",
            "source_discovery_status": "lan_candidate_selected", "source_detection_transport": "desktop_lan_setup",
            "beneficiary_wallet": "0x1111111111111111111111111111111111111111",
            "endpoint": "https:\/\/relay.example/h1", "fallback": true, "host": "10.0.0.9",
            "selected_source_id": "mb-9"})");
        // Protection does not depend on a stored value to fall back on: with no wallet stored, the
        // offered one is still left out and the result has no wallet key.
        QTest::newRow("wallet offered with no stored one") << QByteArray() << QByteArray(R"({
            "source_type": "fronius", "source_id": "f-1",
            "connector_config": {"beneficiary_wallet": "0x2222222222222222222222222222222222222222"}})")
            << true << QByteArray(R"({
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "fronius",
            "source_discovery_status": "lan_candidate_selected", "source_detection_transport": "desktop_lan_setup",
            "selected_source_id": "f-1"})");
        // Any choice replaces the stored id, even one that brings none. The type is "sma" both
        // before and after, yet "sma-1" goes, since this entry does not say it is the same device.
        QTest::newRow("discovered without id") << kLanProfile
            << QByteArray(R"({"source_type": "sma", "display_name": "SMA"})") << true << QByteArray(R"({
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "sma",
            "source_discovery_status": "lan_candidate_selected", "source_detection_transport": "desktop_lan_setup",
            "beneficiary_wallet": "0x1111111111111111111111111111111111111111",
            "endpoint": "https:\/\/relay.example/h1", "fallback": true})");
    }
    void connectorConfig()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QByteArray, entry);
        QFETCH(bool, discovered);
        QFETCH(QByteArray, expected);
        const OptSummary s = summary.isEmpty() ? OptSummary() : summaryOf(summary);
        Choice choice;
        // With an empty entry the choice stays unmade, and buildConnectorConfig must then keep the
        // stored status and id. The discovered flag has no effect in that case.
        if (!entry.isEmpty())
            choice = discovered ? chooseDiscovered(objectOf(entry)) : chooseManual(objectOf(entry));
        const QJsonObject built = buildConnectorConfig(choice, s);
        // QJsonObject keeps its keys sorted, so the order in which a row lists them does not
        // matter. Comparing whole texts also catches keys that should not be there, and a failure
        // prints both configs.
        QCOMPARE(QJsonDocument(built).toJson(QJsonDocument::Compact),
                 QJsonDocument(objectOf(expected)).toJson(QJsonDocument::Compact));
    }

    // Keys that name who gets paid and the id set by the page are protected, with case ignored so
    // that another spelling cannot slip past. Keys that describe the source, such as its type or
    // host, stay open, which is what lets an entry refine them in connectorConfig.
    void protectedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isProtected");
        QTest::newRow("wallet") << "beneficiary_wallet" << true;
        QTest::newRow("any case") << "Payout_WALLET" << true;
        QTest::newRow("beneficiary") << "beneficiary" << true;
        QTest::newRow("selected id") << "selected_source_id" << true;
        QTest::newRow("source type") << "source_connector_type" << false;
        QTest::newRow("host") << "host" << false;
    }
    void protectedKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, isProtected);
        QCOMPARE(isProtectedKey(key), isProtected);
    }
};

// Runs without any application object, which is enough because the rules need no event loop. As
// the class is declared in this .cpp, its moc output has to be included below.
QTEST_APPLESS_MAIN(TestInverterSetupLogic)
#include "tst_inverter_setup_logic.moc"
