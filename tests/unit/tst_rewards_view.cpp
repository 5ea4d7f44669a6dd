/*
 * Decodes JSON into hub and oracle summaries, puts them in RewardsInputs and compares what
 * rewards::buildView() makes of them with expected texts. The row tables therefore cover the
 * decoders' defaults as well as the formatting. Absent and empty summaries are kept apart
 * throughout, since they give different texts. The row tables look values up by key, and an empty
 * time is passed as the clock wherever the data's age is not under test.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

#include "features/rewards/rewards_view.h"

#include <optional>

namespace {

// The smallest int cannot be mistaken for a negative age such as the -30 used below. It must not
// be negated, as that overflows, so oracleAge() tests for it before doing arithmetic.
constexpr int kNever = std::numeric_limits<int>::min(); // an oracle feed that never answered

using OptJson = std::optional<QJsonObject>;

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows up as a summary full of defaults.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// No JSON stays "no summary", while {} becomes a decoded summary with default values. The tables
// rely on this: a missing summary shows a dash for the status, an empty one shows empty text.
std::optional<DeviceSummary> summaryOf(const OptJson &json)
{
    return json ? std::optional(DeviceSummary::fromJson(*json)) : std::nullopt;
}

std::optional<RwaSummary> oracleOf(const OptJson &json)
{
    return json ? std::optional(RwaSummary::fromJson(*json)) : std::nullopt;
}

// The first row with the key wins. The marker for an absent key matches no expected value, so the
// comparison fails with a readable text.
QString valueOf(const QList<rewards::InfoRow> &rows, const QString &key)
{
    for (const rewards::InfoRow &row : rows) {
        if (row.key == key)
            return row.value;
    }
    return QStringLiteral("<missing>");
}

} // namespace

// The oracle and rewards page as buildView computes it from decoded summaries.
class TestRewardsView : public QObject
{
    Q_OBJECT

private slots:
    // The "Oracle link" rows: the hub summary's rows, and the beneficiary and
    // device hash that come from the oracle summary.
    void linkRows_data()
    {
        QTest::addColumn<OptJson>("summary");
        QTest::addColumn<OptJson>("oracle");
        QTest::addColumn<QStringList>("expected"); // status, last seen, connector, beneficiary, hash, control

        // The connector type is padded to show that it is trimmed. The wallet is long enough to be
        // shortened to its first six and last four characters: 0xCONFIGWALLET1234 becomes
        // 0xCONF…1234.
        const QJsonObject full = parse(R"({"device_status": "Active", "last_seen_ts": "2026-12-16T01:00:00Z",
            "profile": {"connector_type": "  modbus_tcp ", "connector_config": {"beneficiary_wallet": "0xCONFIGWALLET1234"}},
            "control": {"updated_at": "2026-12-15T23:59:00Z"}})");
        const QJsonObject oracle = parse(R"({"device_id_hash": "0xabcdef0123456789",
            "beneficiary_wallet": "0x1111222233334444"})");

        // Both summaries name a wallet here, and the oracle's is the one shown.
        QTest::newRow("both feeds") << OptJson(full) << OptJson(oracle)
            << QStringList{"Active", "2026-12-16T01:00:00Z", "modbus_tcp", "0x1111…4444", "0xabcd…6789",
                           "2026-12-15T23:59:00Z"};
        QTest::newRow("no summary, no oracle") << OptJson() << OptJson()
            << QStringList{"—", "—", "—", "—", "—", "—"};
        // The oracle answer has no wallet key at all, so the wallet from the connector config
        // steps in. A hash of five characters is shown whole.
        QTest::newRow("oracle without wallet: the connector's")
            << OptJson(full) << OptJson(parse(R"({"device_id_hash": "short"})"))
            << QStringList{"Active", "2026-12-16T01:00:00Z", "modbus_tcp", "0xCONF…1234", "short",
                           "2026-12-15T23:59:00Z"};
        QTest::newRow("no oracle: the connector's wallet") << OptJson(full) << OptJson()
            << QStringList{"Active", "2026-12-16T01:00:00Z", "modbus_tcp", "0xCONF…1234", "—",
                           "2026-12-15T23:59:00Z"};
        // The other four rows come from the hub summary alone and fall back to dashes.
        QTest::newRow("no summary: the oracle's wallet only") << OptJson() << OptJson(oracle)
            << QStringList{"—", "—", "—", "0x1111…4444", "0xabcd…6789", "—"};
        // A missing status is shown as empty text, but a blank last seen or update time becomes a
        // dash.
        QTest::newRow("summary without status: empty, not a dash")
            << OptJson(parse(R"({"last_seen_ts": "   ", "control": {"updated_at": " "}})")) << OptJson()
            << QStringList{"", "—", "—", "—", "—", "—"};
        // Unlike the connector type, these three texts keep their outer spaces, and "yesterday"
        // passes through because nothing is parsed as a date.
        QTest::newRow("text shown unchanged, not reformatted")
            << OptJson(parse(R"({"device_status": " Offline ", "last_seen_ts": "yesterday",
                               "control": {"updated_at": "  later  "}})"))
            << OptJson()
            << QStringList{" Offline ", "yesterday", "—", "—", "—", "  later  "};
        // A number is accepted for the update time and written out in digits. For the connector
        // type it is not, so the 5 gives a dash.
        QTest::newRow("a number of an update time by its text form")
            << OptJson(parse(R"({"control": {"updated_at": 1734300000}, "profile": {"connector_type": 5}})"))
            << OptJson() << QStringList{"", "—", "—", "—", "—", "1734300000"};
        QTest::newRow("null update time, null wallet, blank connector")
            << OptJson(parse(R"({"control": {"updated_at": null}, "profile": {"connector_type": "   ",
                               "connector_config": {"beneficiary_wallet": null}}})"))
            << OptJson() << QStringList{"", "—", "—", "—", "—", "—"};
        // The config is a string where an object is expected, so no wallet is read from it.
        QTest::newRow("connector config of another kind")
            << OptJson(parse(R"({"profile": {"connector_config": "0xwallet-in-a-string-123"}})")) << OptJson()
            << QStringList{"", "—", "—", "—", "—", "—"};
        // A wallet key that is present but blank still counts as the oracle's answer, and the
        // connector's wallet is not used. Compare the row above in which the key is absent.
        QTest::newRow("oracle's blank wallet stands: no fallback")
            << OptJson(full) << OptJson(parse(R"({"beneficiary_wallet": "   "})"))
            << QStringList{"Active", "2026-12-16T01:00:00Z", "modbus_tcp", "—", "—", "2026-12-15T23:59:00Z"};
    }
    void linkRows()
    {
        QFETCH(OptJson, summary);
        QFETCH(OptJson, oracle);
        QFETCH(QStringList, expected);
        const std::optional<DeviceSummary> s = summaryOf(summary);
        const std::optional<RwaSummary> o = oracleOf(oracle);
        rewards::RewardsInputs inputs;
        inputs.selectedDeviceId = "hub-1";
        inputs.summary = s;
        inputs.oracle = o;
        const rewards::RewardsView view = rewards::buildView(inputs, {});
        const QStringList keys{"status", "lastSeen", "connector", "beneficiary", "deviceHash", "controlUpdate"};
        // The lookups below go by key and would not notice an additional row, so the number of
        // rows is checked first.
        QCOMPARE(view.linkRows.size(), keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(valueOf(view.linkRows, keys[i]), expected[i]);
    }

    // The "eKWH settlement" rows from the oracle summary.
    void settlementRows_data()
    {
        QTest::addColumn<OptJson>("oracle");
        QTest::addColumn<QStringList>("expected"); // balance, energy, price, registered, active, ready, next

        QTest::newRow("no oracle summary") << OptJson()
            << QStringList{"—", "—", "—", "—", "—", "—", "—"};
        // An empty answer decodes to a zero balance, flags that are off and the action "unknown".
        // The price stays a dash because it is not set.
        QTest::newRow("decoder defaults") << OptJson(QJsonObject{})
            << QStringList{"0.000 eKWH", "0.000 kWh", "—", "No", "No", "No", "unknown"};
        // The balance and the verified energy show the same amount, 12.5, each with its own unit.
        // Amounts have three decimals and the price has four.
        QTest::newRow("ready")
            << OptJson(parse(R"({"ekwh_balance": {"display": 12.5}, "reference_price": {"set": true, "display": 0.125},
                               "oracle_registered": true, "oracle_active": true, "oracle_ready": true,
                               "next_action": "ready"})"))
            << QStringList{"12.500 eKWH", "12.500 kWh", "0.1250 / kWh", "Yes", "Yes", "Yes",
                           "Ready for verified energy submissions"};
        // The symbol replaces the unit of the balance only; the energy stays in kWh. Numbers given
        // as text are read and rounded as well: "3.14159" becomes 3.142.
        QTest::newRow("own symbol, numeric text amounts")
            << OptJson(parse(R"({"ekwh_balance": {"display": "3.14159", "symbol": "kWhT"},
                               "reference_price": {"set": true, "display": "0.08"}})"))
            << QStringList{"3.142 kWhT", "3.142 kWh", "0.0800 / kWh", "No", "No", "No", "unknown"};
        QTest::newRow("price not set hides its amount")
            << OptJson(parse(R"({"reference_price": {"set": false, "display": 0.2}})"))
            << QStringList{"0.000 eKWH", "0.000 kWh", "—", "No", "No", "No", "unknown"};
        // Once the price is set, the unit is shown even without an amount, so the dash stands in
        // front of it.
        QTest::newRow("price set without amount")
            << OptJson(parse(R"({"reference_price": {"set": true}})"))
            << QStringList{"0.000 eKWH", "0.000 kWh", "— / kWh", "No", "No", "No", "unknown"};
        // The text "true" is not the boolean true, so the price counts as not set and its amount
        // stays hidden.
        QTest::newRow("price set as text is not set")
            << OptJson(parse(R"({"reference_price": {"set": "true", "display": 0.2}})"))
            << QStringList{"0.000 eKWH", "0.000 kWh", "—", "No", "No", "No", "unknown"};
        // Ready is Yes while registered and active are No: each flag is read by itself and none is
        // derived from the others.
        QTest::newRow("flags true only as booleans")
            << OptJson(parse(R"({"oracle_registered": "true", "oracle_active": 1, "oracle_ready": true})"))
            << QStringList{"0.000 eKWH", "0.000 kWh", "—", "No", "No", "Yes", "unknown"};
    }
    void settlementRows()
    {
        QFETCH(OptJson, oracle);
        QFETCH(QStringList, expected);
        const std::optional<RwaSummary> o = oracleOf(oracle);
        rewards::RewardsInputs inputs;
        // No hub is selected and no hub summary is given, so these rows must depend on the oracle
        // summary alone.
        inputs.oracle = o;
        const rewards::RewardsView view = rewards::buildView(inputs, {});
        const QStringList keys{"balance", "verifiedEnergy", "referencePrice", "registered", "active", "mintReady",
                               "nextAction"};
        QCOMPARE(view.settlementRows.size(), keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(valueOf(view.settlementRows, keys[i]), expected[i]);
    }

    void nextAction_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wallet") << "set_beneficiary_wallet" << "Add beneficiary wallet in connector setup";
        QTest::newRow("register") << "register_device_on_oracle" << "Register device on oracle";
        QTest::newRow("price") << "set_reference_price" << "Set oracle reference price";
        QTest::newRow("ready") << "ready" << "Ready for verified energy submissions";
        // Codes are matched exactly, with no folding of case and no trimming.
        QTest::newRow("other case unmapped") << "Ready" << "Ready";
        QTest::newRow("spaces unmapped") << " ready" << " ready";
        QTest::newRow("unknown") << "unknown" << "unknown";
        // A code without a text of its own is shown as it came, so a new one stays visible instead
        // of turning blank.
        QTest::newRow("new code") << "await_audit" << "await_audit";
    }
    void nextAction()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(rewards::nextActionText(code), shown);
    }

    // The hub under the title, the copy values, and the oracle's error line.
    void headerAndFailure_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("hubCopy");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<bool>("canRefresh");
        // The selected id is trimmed both for display and for copying.
        QTest::newRow("hub, oracle fine") << " KV-HUB-0001 " << false << false << "KV-HUB-0001" << "KV-HUB-0001"
                                          << "" << true;
        // The dash is for display only. The copy text stays empty, so a placeholder never reaches
        // the clipboard.
        QTest::newRow("no hub") << "  " << false << false << "—" << "" << "" << true;
        // The error text gets a prefix, and refresh stays available after a failure so that the
        // read can be tried again.
        QTest::newRow("oracle failed")
            << "hub-1" << true << false << "hub-1" << "hub-1"
            << "Oracle read failed: ApiError [bad response]: The server responded with status code 502." << true;
        // Loading is what turns refresh off; the id and its copy text are unaffected.
        QTest::newRow("oracle restarting") << "hub-1" << false << true << "hub-1" << "hub-1" << "" << false;
    }
    void headerAndFailure()
    {
        QFETCH(QString, selected);
        QFETCH(bool, failed);
        QFETCH(bool, loading);
        rewards::RewardsInputs inputs;
        inputs.selectedDeviceId = selected;
        inputs.oracleFailed = failed;
        inputs.oracleLoading = loading;
        // The text is set for each row, so the rows without a failure show that the line depends
        // on oracleFailed and not on the text.
        inputs.oracleErrorText = "ApiError [bad response]: The server responded with status code 502.";
        const rewards::RewardsView view = rewards::buildView(inputs, {});
        QTEST(view.deviceId, "deviceId");
        QTEST(view.hubCopyText, "hubCopy");
        QCOMPARE(view.oracleFailed, failed);
        QTEST(view.oracleErrorLine, "errorLine");
        QTEST(view.canRefresh, "canRefresh");
    }

    // The oracle's data age is shown only beside rows that show its data.
    void oracleAge_data()
    {
        QTest::addColumn<int>("secondsAgo"); // kNever: the feed never answered
        QTest::addColumn<bool>("withOracle");
        QTest::addColumn<QString>("age");
        QTest::newRow("just read") << 0 << true << "updated 0s ago";
        QTest::newRow("seconds") << 42 << true << "updated 42s ago";
        // 185 seconds are 3 minutes and 5 seconds; the rest is dropped.
        QTest::newRow("minutes") << 185 << true << "updated 3m ago";
        // A negative age puts the read time 30 seconds after now, and the result is held at zero.
        QTest::newRow("clock went back") << -30 << true << "updated 0s ago";
        // There is a summary but no read time, so no age can be given.
        QTest::newRow("never answered") << kNever << true << "";
        // The reverse case: a read time without a summary. The age stays hidden because no row
        // shows data it could describe.
        QTest::newRow("rows show dashes") << 5 << false << "";
    }
    void oracleAge()
    {
        QFETCH(int, secondsAgo);
        QFETCH(bool, withOracle);
        const QDateTime now = QDateTime::fromString("2026-12-16T04:00:00Z", Qt::ISODate);
        // Its contents do not matter here, only whether the view is given a summary.
        const RwaSummary oracle;
        rewards::RewardsInputs inputs;
        inputs.selectedDeviceId = "hub-1";
        if (withOracle)
            inputs.oracle = oracle;
        if (secondsAgo != kNever)
            inputs.oracleReadAt = now.addSecs(-secondsAgo);
        QTEST(rewards::buildView(inputs, now).oracleAge, "age");
    }

    // The copy button carries the whole trimmed wallet, not the shortened one.
    void beneficiaryCopiesWholeWallet()
    {
        // The outer spaces must be gone from both the shown and the copied wallet.
        const RwaSummary oracle
            = RwaSummary::fromJson(parse(R"({"beneficiary_wallet": " 0xAbCdEf0123456789aBcDeF "})"));
        rewards::RewardsInputs inputs;
        inputs.oracle = oracle;
        const rewards::RewardsView view = rewards::buildView(inputs, {});
        // Rows are taken by position here, so the key is checked first to make sure this is the
        // beneficiary row.
        QCOMPARE(view.linkRows[3].key, QString("beneficiary"));
        QCOMPARE(view.linkRows[3].value, QString("0xAbCd…cDeF"));
        QCOMPARE(view.linkRows[3].copyText, QString("0xAbCdEf0123456789aBcDeF"));
        // The answer has no device hash, and the row after the wallet offers nothing to copy.
        QVERIFY(view.linkRows[4].copyText.isEmpty());
    }
};

// As with the other view, no GUI is needed, and the class in this source file needs its moc output
// included below.
QTEST_GUILESS_MAIN(TestRewardsView)
#include "tst_rewards_view.moc"
