/*
 * Checks what three linked pages show, store and send by scripting the HTTP answers and reading
 * back QML items, the router, toasts, the clipboard and the preferences file. A test sets the
 * oracle state it wants first, then calls openAt(), which builds the interface against the
 * recording server, stores a token and loads the root view. From there it acts by clicks and keys
 * and waits with QTRY macros, because both feeds answer asynchronously. The server's request log
 * is a second witness: tests count reads in it and search it for typed data.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/toast_center.h"
#include "app/transak_state.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "features/transak_setup/transak_setup_model.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "recording_server.h"
#include "task_helpers.h"

#include <memory>

namespace {

// The tests also spell this id out inside request paths such as "/v1/app/devices/hub-1/summary",
// so those literals have to change along with it.
const QString kHub = QStringLiteral("hub-1");
// All 42 characters count: rows show just the first six and last four, 0x1234…5678, while the copy
// button has to deliver the full string.
const QString kWallet = QStringLiteral("0x1234567890abcdef1234567890abcdef12345678");

// The wallet here differs from kWallet on purpose of telling sources apart: a row showing
// 0xfrom…or99 was filled from the connector, one showing 0x1234…5678 from the oracle. The balance
// has three decimals so that rounding to "12.3 KVT" is visible.
QJsonObject summaryJson()
{
    return QJsonObject{
        {"device_id", kHub},
        {"device_status", "active"},
        {"last_seen_ts", "2026-12-16T01:02:03Z"},
        {"latest", QJsonObject{{"payload", QJsonObject{{"kvt_balance", 12.345}}}}},
        {"profile", QJsonObject{{"connector_type", "modbus_tcp"},
                                {"connector_config", QJsonObject{{"beneficiary_wallet", "0xfromtheconnector99"}}}}},
        {"control", QJsonObject{{"updated_at", "2026-12-16T00:55:00Z"}}},
    };
}

// Derives a consistent oracle state from one code. "ready" sets every flag;
// "register_device_on_oracle" clears oracle_registered as well as the rest; any other code means
// registered but neither active nor priced. The price keeps its display number even when "set" is
// false, so a page that ignored "set" would show 0.1250 instead of a dash.
QJsonObject oracleJson(const QString &nextAction)
{
    // The comparison is case-sensitive, so "READY" yields a state that is not ready, which the
    // "other case" row of nextAction() depends on.
    const bool ready = nextAction == QLatin1String("ready");
    return QJsonObject{
        {"device_id", kHub},
        {"device_id_hash", "0x9fA3b2C4d5E6f708192a3B4c5D6e7F8091a2B3c4"},
        {"beneficiary_wallet", kWallet},
        {"oracle_registered", nextAction != QLatin1String("register_device_on_oracle")},
        {"oracle_active", ready},
        {"oracle_ready", ready},
        {"next_action", nextAction},
        {"ekwh_balance", QJsonObject{{"display", 12.5}, {"symbol", "eKWH"}}},
        {"reference_price", QJsonObject{{"set", ready}, {"display", 0.125}}},
    };
}

} // namespace

// The rewards page, the token sale page and the payout-provider setup in the
// real root view, signed in through the real session restore, with the feeds
// polling a recording HTTP server on loopback.
class TestRewardsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    // Declared after the server, so implicit destruction also takes the interface down first, the
    // same order cleanup() uses.
    std::unique_ptr<QmlHarness> m_ui;
    // The request handler reads this at each oracle read, so it must hold the wanted code before
    // openAt() sets the feeds going.
    QString m_nextAction;
    int m_oracleFailures = 0; // oracle reads that fail before the next succeeds

    // Looks the item up afresh on each call. Tests use a null result as proof that something is
    // not on the page, as in !item("oracleError").
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QString text(const QString &name) const { return QmlHarness::textOf(item(name)); }
    AppRouter *router() const { return rootAppRouter(); }

    // Matches on the end of the path. "/summary" and "/rwa-summary" do not catch each other, since
    // the character before "summary" is a slash in one and a hyphen in the other, so the two feeds
    // can be counted apart.
    int requestsTo(const QByteArray &endpoint) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server->requests())
            n += r.path.endsWith(endpoint) ? 1 : 0;
        return n;
    }

    // The whole backend as these tests see it: session, oracle and summary by path, and a JSON 404
    // for the rest, so that an unscripted request still gets an answer.
    ScriptedResponse answer(const RecordedRequest &request)
    {
        // Names kHub as the default device and the sole one, which agrees with the hub id the
        // pages are expected to show.
        if (request.path == "/v1/app/auth/me") {
            return ScriptedResponse::json(
                200, QJsonObject{{"user", QJsonObject{{"id", 7}, {"email", "owner@kelvora.example"},
                                                      {"default_device_id", kHub}, {"devices", QJsonArray{kHub}}}}});
        }
        if (request.path.endsWith("/rwa-summary")) {
            // Used up by oracle reads alone. With a count of 2, the first and second reads get a
            // 502 and the third gets the scripted JSON, whether a timer, Retry or F5 caused them.
            if (m_oracleFailures > 0) {
                --m_oracleFailures;
                return ScriptedResponse::raw(502, "<html>bad gateway</html>", "text/html");
            }
            return ScriptedResponse::json(200, oracleJson(m_nextAction));
        }
        if (request.path.endsWith("/summary"))
            return ScriptedResponse::json(200, summaryJson());
        return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
    }

    // Returns false if the token cannot be stored, the root does not load or the named screen is
    // not there within 5 s; callers wrap it in QVERIFY. The token has to be stored before
    // loadRoot(), since the session restore is what signs the interface in.
    bool openAt(const QString &path, const char *screenName)
    {
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        try {
            awaitTask(testCredentialStore().set(QStringLiteral("token-1")));
        } catch (const std::exception &e) {
            // A credential store failure becomes a logged message and a false result, so the test
            // fails at its QVERIFY instead of ending in an uncaught exception.
            qWarning() << e.what();
            return false;
        }
        // Chosen before the root is loaded, so the first page to come up is already the wanted
        // one.
        router()->go(path);
        if (!m_ui->loadRoot())
            return false;
        return QTest::qWaitFor([this, screenName] { return item(QString::fromLatin1(screenName)) != nullptr; },
                               5000);
    }

    // Clicking lands only once the page transition has ended.
    void settle() { QVERIFY(m_ui->waitSettled()); }

    // Opens a second store on the default file, so it reports what has reached the disk and not
    // what the running app holds in memory. A missing key counts as false.
    bool storedFlag() const
    {
        const PreferencesStore fromDisk(PreferencesStore::defaultFilePath());
        return fromDisk.getBool(QString::fromLatin1(TransakSetupController::kReadyKey)).value_or(false);
    }

private slots:
    void initTestCase()
    {
        // These tests write to and clear the credential store, so they run only where the
        // environment marks a private keyring. A skip in initTestCase() skips the whole class.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    // Runs before each test and each data row. The handler captures "this" and not the values, so
    // a test can still change m_nextAction or m_oracleFailures afterwards.
    void init()
    {
        m_nextAction = "ready";
        m_oracleFailures = 0;
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    // Runs after failed tests too. The interface goes first because its feeds still poll the
    // server; the sign-in is removed last so that the next test begins signed out.
    void cleanup()
    {
        m_ui.reset();
        m_server.reset();
        forgetSignIn();
    }

    void readyOracle()
    {
        QVERIFY(openAt("/rewards", "rewardsScreen"));
        // One row from each feed is awaited, next action from the oracle and status from the
        // summary. With both in, the remaining rows can be compared without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(text("value_nextAction"), QString("Ready for verified energy submissions"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text("value_status"), QString("active"), 10000);
        QCOMPARE(text("deviceId"), kHub);
        QCOMPARE(text("value_lastSeen"), QString("2026-12-16T01:02:03Z"));
        QCOMPARE(text("value_connector"), QString("modbus_tcp"));
        QCOMPARE(text("value_beneficiary"), QString("0x1234…5678"));
        QCOMPARE(text("value_deviceHash"), QString("0x9fA3…B3c4"));
        QCOMPARE(text("value_controlUpdate"), QString("2026-12-16T00:55:00Z"));
        QCOMPARE(text("value_balance"), QString("12.500 eKWH"));
        // Nothing else in the scripted data is 12.5, so this row and the balance above show the
        // same ekwh_balance under two units.
        QCOMPARE(text("value_verifiedEnergy"), QString("12.500 kWh"));
        QCOMPARE(text("value_referencePrice"), QString("0.1250 / kWh"));
        QCOMPARE(text("value_registered"), QString("Yes"));
        QCOMPARE(text("value_active"), QString("Yes"));
        QCOMPARE(text("value_mintReady"), QString("Yes"));
        QVERIFY(!item("oracleError"));
        // The oracle's data age ticks between reads (15 s apart here).
        QTRY_VERIFY_WITH_TIMEOUT(text("settlementRowsNote").startsWith("updated "), 5000);
        const QString firstAge = text("settlementRowsNote");
        QVERIFY2(QRegularExpression("^updated \\d+s ago$").match(firstAge).hasMatch(), qPrintable(firstAge));
        QTRY_VERIFY_WITH_TIMEOUT(text("settlementRowsNote") != firstAge, 5000);
        // Still a single read although the age has changed, so the text moved with the clock and
        // not with new data. This holds as long as the steps above finish within the 15 s between
        // reads.
        QCOMPARE(requestsTo("/rwa-summary"), 1);
        for (const char *fixed : {"Oracle & Rewards", "Device: ", "Oracle link", "eKWH settlement", "Status",
                                  "Last seen", "Connector", "Beneficiary", "Device hash", "Last control update",
                                  "eKWH Balance", "Verified Energy", "Reference Price", "Oracle Registered",
                                  "Oracle Active", "Oracle Mint Ready", "Next Action"})
            QVERIFY2(m_ui->showsText(QString::fromUtf8(fixed)), fixed);
        settle();
        m_ui->saveScreenshot("rewards_ready");
        m_ui->resize(QSize(900, 640));
        settle();
        m_ui->saveScreenshot("rewards_ready_900x640");

        // The copy buttons hand over the whole values.
        m_ui->resize(QSize(1280, 820));
        settle();
        // Has to exist before the click, because a spy records only the signals emitted after it
        // was made.
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        m_ui->click(item("copy_beneficiary"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), kWallet);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QString("Copied"));
        m_ui->click(item("copyHub"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), kHub);
    }

    void nextAction_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wallet") << "set_beneficiary_wallet" << "Add beneficiary wallet in connector setup";
        QTest::newRow("register") << "register_device_on_oracle" << "Register device on oracle";
        QTest::newRow("price") << "set_reference_price" << "Set oracle reference price";
        // A code the page has no wording for is shown as it came. "READY" is such a code because
        // the match is case-sensitive.
        QTest::newRow("other case") << "READY" << "READY";
    }
    void nextAction()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        // Set ahead of openAt(): a later change would be seen only at the next read, 15 s on,
        // beyond the 10 s wait below.
        m_nextAction = code;
        QVERIFY(openAt("/rewards", "rewardsScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(text("value_nextAction"), shown, 10000);
        // No row of this test uses "ready", so "set" is false throughout and the price must be a
        // dash, although the JSON carries 0.125.
        QCOMPARE(text("value_referencePrice"), QString("—"));
        settle();
        m_ui->saveScreenshot("rewards_next_" + code);
    }

    // A failed oracle read leaves the hub's rows alone and offers Retry;
    // Retry and F5 read the oracle again without restarting the summary feed.
    void oracleFailureAndRetry()
    {
        // Two failures, for the opening read and for Retry, leave the third read, by F5, to
        // succeed. That is where the counts 1, 2 and 3 below come from.
        m_oracleFailures = 2;
        QVERIFY(openAt("/rewards", "rewardsScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(item("oracleError"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text("value_status"), QString("active"), 10000);
        QVERIFY2(text("oracleError").startsWith("Oracle read failed: "), qPrintable(text("oracleError")));
        QVERIFY(text("oracleError").contains("502"));
        // The rows that have no source but the oracle. The beneficiary is left out because it can
        // fall back on the connector's wallet.
        for (const char *key : {"value_deviceHash", "value_balance", "value_verifiedEnergy", "value_referencePrice",
                                "value_registered", "value_active", "value_mintReady", "value_nextAction"})
            QCOMPARE(text(key), QString("—"));
        QVERIFY(!item("settlementRowsNote")); // no age beside rows without data
        // The connector's wallet stands in while the oracle has nothing.
        QCOMPARE(text("value_beneficiary"), QString("0xfrom…or99"));
        // The failed read was not repeated by itself, so the second request further down can be
        // put down to the Retry click.
        QCOMPARE(requestsTo("/rwa-summary"), 1);
        QQuickItem *flick = item("rewardsFlick");
        QVERIFY(flick);
        // Scrolls to the very end: content of 900 in a view of 700 gives 200. The lower bound of 0
        // covers content shorter than the view.
        flick->setProperty("contentY", std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height()));
        settle();
        m_ui->saveScreenshot("rewards_oracle_failed");

        m_ui->click(item("oracleRetry"));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/rwa-summary"), 2, 10000);
        // This read uses up the last 502, so the error has to be there again; the wait allows for
        // its absence while the read is under way.
        QTRY_VERIFY_WITH_TIMEOUT(item("oracleError"), 10000);

        m_ui->pressKey(Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(text("value_nextAction"), QString("Ready for verified energy submissions"), 10000);
        QVERIFY(!item("oracleError"));
        QCOMPARE(text("value_beneficiary"), QString("0x1234…5678"));
        QCOMPARE(requestsTo("/rwa-summary"), 3);
        QCOMPARE(requestsTo("/v1/app/devices/hub-1/summary"), 1);
        settle();
        m_ui->saveScreenshot("rewards_oracle_retried");
    }

    // Rewards → sale → setup → sale: the flag is stored only at the end, and
    // nothing leaves for the provider; the e-mail and country go nowhere.
    void saleAndSetup()
    {
        QVERIFY(openAt("/rewards", "rewardsScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(text("value_nextAction"), QString("Ready for verified energy submissions"), 10000);
        settle();
        m_ui->click(item("saleLink"));
        QTRY_COMPARE(router()->location(), QString("/sell-kvt"));
        QTRY_COMPARE_WITH_TIMEOUT(text("kvtBalance"), QString("12.3 KVT"), 10000);
        QCOMPARE(text("deviceId"), kHub);
        for (const char *fixed : {"Sell KVT", "Balance", "Available", "Set up Transak",
                                  "To withdraw KVT you need a fiat off-ramp provider.",
                                  "Once Transak is configured, you’ll be able to cash out KVT to fiat."})
            QVERIFY2(m_ui->showsText(QString::fromUtf8(fixed)), fixed);
        settle();
        m_ui->saveScreenshot("sell_kvt_before_setup");

        m_ui->click(item("openTransakSetup"));
        QTRY_VERIFY(item("transakSetupScreen"));
        QCOMPARE(router()->location(), QString("/transak-setup"));
        // With nothing beneath the setup page, it cannot return by popping; the checks below
        // expect it to arrive at /sell-kvt by location.
        QVERIFY(!router()->canPop());
        settle();
        // Baseline for the traffic checks. It is taken once the transition is over, so requests of
        // the rewards and sale pages are already behind it.
        const qsizetype sent = m_server->requests().size();
        m_ui->saveScreenshot("transak_setup_start");

        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        m_ui->click(item("setupTransak"));
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QString("Please connect wallet first."));
        // Without a connected wallet the button ends at the toast and opens no dialog.
        QVERIFY(!item("setupSpinner"));

        m_ui->click(item("connectWallet"));
        QTRY_VERIFY_WITH_TIMEOUT(item("walletConnectedMark"), 5000);
        // The spy keeps the earlier toast, so sizes are running totals and the new message sits at
        // index 1.
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(1).at(0).toString(), QString("Wallet connected (placeholder)."));
        m_ui->typeInto(item("emailField"), "owner@example.com");
        QQuickItem *countries = item("countryDropdown");
        QVERIFY(countries);
        m_ui->click(countries);
        QTRY_VERIFY(item("option_3"));
        m_ui->click(item("option_3"));
        QTRY_COMPARE(countries->property("displayText").toString(), QString("Australia"));
        settle();
        m_ui->saveScreenshot("transak_setup_connected");

        m_ui->click(item("setupTransak"));
        QTRY_VERIFY(item("setupSpinner"));
        m_ui->pressKey(Qt::Key_Escape); // cannot be dismissed
        QVERIFY(item("setupSpinner"));
        // While the dialog waits, neither the file nor the provider may say that setup is done;
        // leaving at this point must leave no trace.
        QVERIFY(!storedFlag());
        QCOMPARE(m_ui->scope().read(transakSetupProvider), false);
        m_ui->saveScreenshot("transak_setup_dialog");
        // Connecting, typing the address, choosing a country and starting setup have together sent
        // no request since the baseline.
        QCOMPARE(m_server->requests().size(), sent);

        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/sell-kvt"), 5000);
        // The value in memory is expected as soon as the route has changed, while the write to
        // disk may finish later, hence the wait on the next line.
        QVERIFY(m_ui->scope().read(transakSetupProvider));
        QTRY_VERIFY(storedFlag());
        QTRY_COMPARE_WITH_TIMEOUT(text("kvtBalance"), QString("12.3 KVT"), 10000);
        QVERIFY(!item("setupSpinner"));
        // Searches every request since the server started, target and body, for the address typed
        // and the country chosen.
        for (const RecordedRequest &r : m_server->requests()) {
            QVERIFY2(!r.target.contains("example.com") && !r.body.contains("example.com"), r.target.constData());
            QVERIFY2(!r.target.contains("Australia") && !r.body.contains("Australia"), r.target.constData());
        }
        // After the baseline only the hub's summary may be read, for the sale page that came back.
        // No request at all would pass too.
        for (qsizetype i = sent; i < m_server->requests().size(); ++i)
            QCOMPARE(m_server->requests().at(i).path, QByteArray("/v1/app/devices/hub-1/summary"));
        settle();
        m_ui->saveScreenshot("sell_kvt_after_setup");

        // Back finds nothing to pop and goes to the rewards page.
        m_ui->click(item("topBarBack"));
        QTRY_COMPARE(router()->location(), QString("/rewards"));
    }

    // Leaving the setup page during either wait: no toast, no flag, and no
    // dialog left over the next page.
    void leavingMidway_data()
    {
        QTest::addColumn<bool>("duringSetup");
        QTest::newRow("during the wallet connection") << false;
        QTest::newRow("during the setup dialog") << true;
    }
    void leavingMidway()
    {
        QFETCH(bool, duringSetup);
        QVERIFY(openAt("/transak-setup", "transakSetupScreen"));
        settle();
        if (duringSetup) {
            m_ui->click(item("connectWallet"));
            QTRY_VERIFY_WITH_TIMEOUT(item("walletConnectedMark"), 5000);
        }
        // Made after the connection in the setup row, because a connection that succeeds shows a
        // toast of its own and this list has to stay empty.
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        if (duringSetup) {
            m_ui->click(item("setupTransak"));
            QTRY_VERIFY(item("setupSpinner"));
        } else {
            m_ui->click(item("connectWallet"));
        }
        router()->go(QStringLiteral("/rewards"));
        // A slow machine: the wait is over before the event loop runs again,
        // so its timer comes before Qt deletes the page that left.
        QTest::qSleep(TransakSetupModel::kSetupMs + 100);
        QTRY_VERIFY(item("rewardsScreen"));
        QTRY_VERIFY(!item("transakSetupScreen"));
        QTRY_VERIFY(!item("setupSpinner"));
        // Unlike qSleep(), qWait() runs the event loop, so any callback still pending gets its
        // chance to raise a toast or set the flag before the checks.
        QTest::qWait(1500); // both waits are over by now
        // Gathers the texts, so that a failure names the unwanted toast and not just a count.
        QStringList told;
        for (const QList<QVariant> &toast : toasts)
            told << toast.at(0).toString();
        QCOMPARE(told, QStringList());
        QCOMPARE(router()->location(), QString("/rewards"));
        QCOMPARE(m_ui->scope().read(transakSetupProvider), false);
        QVERIFY(!storedFlag());
        m_ui->saveScreenshot(duringSetup ? "transak_left_during_setup" : "transak_left_during_connect");
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp; without
// it the meta-object code is missing at link time.
QTEST_MAIN(TestRewardsScreen)
#include "tst_rewards_screen.moc"
