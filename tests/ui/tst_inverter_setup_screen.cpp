#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "core/network/api_client.h"
#include "core/storage/preferences_store.h"
#include "dev_backend.h"
#include "models/summary_readers.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kAppKey = QStringLiteral("ui-inverter-app-key");
} // namespace

// The inverter LAN setup page end to end: the real root view offscreen,
// signed in to the demo account on the local backend, whose switches give
// every discovery state; the summary feed waits a minute between polls, so
// what the page shows after a save comes from the feed's restart.
class TestInverterSetupScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;
    int m_discoveryLoads = 0;

    AppRouter *router() { return rootAppRouter(); }
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QString text(const QString &name) const { return QmlHarness::textOf(item(name)); }
    void setSwitch(const QString &name, const QString &value)
    {
        QString error;
        QVERIFY2(m_backend->applySwitch(name, value, &error), qPrintable(error));
    }
    QString optionTitle(const QString &option) const
    {
        const QQuickItem *card = item(option);
        if (!card)
            return QStringLiteral("missing");
        for (QQuickItem *child : card->findChildren<QQuickItem *>()) {
            if (child->objectName() == QLatin1String("optionTitle"))
                return QmlHarness::textOf(child);
        }
        return QStringLiteral("untitled");
    }
    void shoot(const QString &name, bool bottom = false)
    {
        if (QQuickItem *flick = item("inverterSetupFlick"); flick && bottom) {
            const qreal end = flick->property("contentHeight").toReal() - flick->height();
            flick->setProperty("contentY", qMax<qreal>(0, end));
        }
        m_ui->saveScreenshot(name);
        if (QQuickItem *flick = item("inverterSetupFlick"); flick && bottom)
            flick->setProperty("contentY", 0);
    }
    // The page scrolled to its end, where Save and Retry are.
    void scrollToEnd()
    {
        QQuickItem *flick = item("inverterSetupFlick");
        QVERIFY(flick);
        flick->setProperty("contentY", qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->height()));
        QTRY_VERIFY(!flick->property("moving").toBool());
    }
    // Refresh by F5 and wait for the answer.
    void refreshWith(const QString &discovery)
    {
        setSwitch("discovery", "KV-HUB-0001=" + discovery);
        const int before = m_discoveryLoads;
        m_ui->pressKey(Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(m_discoveryLoads > before, 10000);
        QTRY_VERIFY(!text("discoveryStatus").startsWith("Checking"));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        m_backend = startUiBackend({.appKey = kAppKey});
        QVERIFY(m_backend);
        connect(m_backend.get(), &DevBackend::requestHandled, this,
                [this](const QString &, const QString &path, int) {
                    m_discoveryLoads += path.endsWith("/source-discovery");
                });

        const QString base = m_backend->baseUrl().toString();
        const QString token = awaitTask(
            AuthRepository(std::make_shared<ApiClient>(kAppKey, base)).login(demo::kEmail, demo::kPassword)).token;
        awaitTask(testCredentialStore().set(token));

        m_ui = std::make_unique<QmlHarness>(AppEnv{base, kAppKey});
        m_ui->scope().overrideWith(feedPausesProvider, FeedPauses{60s, 60s});
        router()->go(QStringLiteral("/home"));
        QVERIFY(m_ui->loadRoot(QSize(1100, 900)));
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->scope().read(selectedDeviceIdProvider), std::optional<QString>("KV-HUB-0001"),
                                  10000);
        QVERIFY(m_ui->waitSettled());
        // The hub is chosen again once the page is open, and its first
        // summary comes late, to see the page before it.
        m_ui->scope().controller(selectedDeviceProvider)->clear();
        router()->go(QStringLiteral("/inverter-setup?device_id=KV-HUB-0001"));
        QVERIFY(m_ui->waitSettled());
        QString error;
        QVERIFY(m_backend->applySwitch("delay", "/v1/app/devices/*/summary=2500", &error));
        m_ui->scope().controller(selectedDeviceProvider)->chooseDevice("KV-HUB-0001");
    }
    void cleanupTestCase()
    {
        m_ui.reset();
        m_backend.reset();
        forgetSignIn();
    }

    // Until the hub's summary is in, Save stays off; the candidates the hub
    // found are listed.
    void beforeAndAfterTheSummary()
    {
        QTRY_VERIFY(item("discoveredOption1"));
        QCOMPARE(text("deviceIdText"), QString("KV-HUB-0001"));
        QCOMPARE(text("hubHeadline"), QString("Hub paired locally"));
        QVERIFY(!item("saveButton")->isEnabled());
        QVERIFY(item("saveHint"));
        QCOMPARE(optionTitle("discoveredOption0"), QString("Fronius Symo 8.2 (192.168.1.40)"));
        shoot("inverter_setup_before_summary", true);
        m_backend->faults().clear();

        QTRY_COMPARE_WITH_TIMEOUT(text("hubHeadline"), QString("Hub online"), 10000);
        QVERIFY(item("saveButton")->isEnabled());
        QVERIFY(!item("saveHint"));
        QCOMPARE(text("currentSource"), QString("Fronius"));
        QCOMPARE(text("hubTransport"), QString("Bluetooth (Universal)"));
        QCOMPARE(text("discoveryStatus"), QString("Discovery status: candidates_found"));
        QCOMPARE(text("discoveryLead"), QString("These LAN source paths were returned by the current hub runtime. "
                                                "Pick one to save it as the optimization source."));
        shoot("inverter_setup_candidates");
    }

    void discoveryStates_data()
    {
        QTest::addColumn<QString>("discovery");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("lead");
        QTest::newRow("not ready") << "not-ready" << "Discovery status: awaiting_hub_runtime"
            << "LAN scanning is handled by the paired hub, not desktop Bluetooth. Choose a manufacturer manually "
               "while the hub scan path warms up.";
        QTest::newRow("no candidates") << "no-candidates" << "Discovery status: no_candidates"
            << "No LAN source candidates have been reported yet. Refresh after the hub scans the local network.";
        QTest::newRow("unnamed") << "unnamed" << "Discovery status: candidates_found"
            << "These LAN source paths were returned by the current hub runtime. Pick one to save it as the "
               "optimization source.";
    }
    void discoveryStates()
    {
        QFETCH(QString, discovery);
        QFETCH(QString, status);
        QFETCH(QString, lead);
        refreshWith(discovery);
        QCOMPARE(text("discoveryStatus"), status);
        QCOMPARE(text("discoveryLead"), lead);
        if (discovery == "unnamed") {
            // The nameless find reads as its family.
            QTRY_VERIFY(item("discoveredOption2"));
            QVERIFY(!optionTitle("discoveredOption2").trimmed().isEmpty());
        } else {
            QTRY_VERIFY(!item("discoveredOption0"));
        }
        shoot("inverter_setup_" + QString(discovery).replace('-', '_'));
    }

    // A scanning hub: the page looks again by itself until results arrive.
    void scanning()
    {
        const int before = m_discoveryLoads;
        refreshWith("scanning:6");
        QCOMPARE(text("discoveryStatus"), QString("Discovery status: scanning"));
        QVERIFY(item("scanningText"));
        shoot("inverter_setup_scanning");
        QTRY_COMPARE_WITH_TIMEOUT(text("discoveryStatus"), QString("Discovery status: candidates_found"), 20000);
        QVERIFY(m_discoveryLoads >= before + 2);
        QVERIFY(!item("scanningText"));
        QTRY_VERIFY(item("discoveredOption1"));
    }

    // A failed refresh keeps the found sources under the error.
    void failedRefresh()
    {
        setSwitch("discovery", "KV-HUB-0001=candidates");
        QString error;
        QVERIFY(m_backend->applySwitch("fail", "/v1/app/devices/*/source-discovery=503", &error));
        const int before = m_discoveryLoads;
        m_ui->click(item("refreshButton"));
        QTRY_VERIFY_WITH_TIMEOUT(m_discoveryLoads > before, 10000);
        QTRY_VERIFY(item("loadError"));
        QVERIFY(text("loadError").contains("503"));
        QCOMPARE(text("discoveryLead"), QString("Could not load LAN discovery right now. You can still choose the "
                                                "inverter family manually."));
        QVERIFY(item("discoveredOption1"));
        shoot("inverter_setup_load_error");
        m_backend->faults().clear();
    }

    // Choose the Modbus find, save with Enter, land on /home; the restarted
    // feed's summary carries the choice and the page shows it as current.
    void chooseAndSave()
    {
        m_ui->click(item("discoveredOption1"));
        QTRY_COMPARE(text("currentSource"), QString("Generic Modbus"));
        m_ui->pressKey(Qt::Key_Return);
        QTRY_COMPARE(text("statusMessage"), QString("Inverter LAN source saved."));
        shoot("inverter_setup_saved", true);
        QTRY_COMPARE_WITH_TIMEOUT(router()->stack(), QStringList{"/home"}, 5000);

        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const std::optional<DeviceSummary> s = summaryOrNull(m_ui->scope().read(dashboardSummaryProvider));
                return s && summary::connectorConfig(*s).value("selected_source_id").toString()
                                == QLatin1String("modbus-192-168-1-52-502");
            }(),
            10000);
        QVERIFY(m_ui->waitSettled());
        router()->go(QStringLiteral("/inverter-setup"));
        QTRY_COMPARE_WITH_TIMEOUT(text("currentSource"), QString("Generic Modbus"), 10000);
    }

    // No hub selected: the route's hub, percent-encoded, is used; with none
    // at all, Save says so.
    void withoutSelectedHub()
    {
        QVERIFY(m_ui->waitSettled());
        m_ui->scope().controller(selectedDeviceProvider)->clear();
        router()->go(QStringLiteral("/inverter-setup?device_id=KV%20HUB%2F3"));
        QTRY_COMPARE(text("deviceIdText"), QString("KV HUB/3"));
        QCOMPARE(text("hubHeadline"), QString("Hub paired locally"));
        QCOMPARE(text("currentSource"), QString("Fronius"));
        QTRY_VERIFY(item("discoveredOption0"));
        QCOMPARE(optionTitle("discoveredOption0"), QString("SMA Sunny Tripower 10.0 (192.168.20.15)"));

        QVERIFY(m_ui->waitSettled());
        router()->go(QStringLiteral("/inverter-setup"));
        QTRY_COMPARE(text("deviceIdText"), QString("No device selected"));
        QCOMPARE(text("discoveryStatus"), QString("Discovery status: manual_input_required"));
        QTRY_VERIFY(item("manualOption5"));
        QVERIFY(!item("discoveredOption0"));
        m_ui->click(item("saveButton"));
        QTRY_COMPARE(text("statusMessage"), QString("No hub is selected yet."));
        shoot("inverter_setup_no_hub", true);
    }

    // The hub's summary fails before its first answer: Save would wait for
    // good, so the page says why and offers Retry; after it, Save works.
    // A summary that fails before its first answer comes back by itself:
    // Save unblocks with no Retry pressed.
    void summaryFailsFirstThenComesBackByItself()
    {
        QVERIFY(m_ui->waitSettled());
        m_ui->scope().controller(selectedDeviceProvider)->clear();
        router()->go(QStringLiteral("/inverter-setup"));
        QVERIFY(m_ui->waitSettled());
        QString error;
        QVERIFY(m_backend->applySwitch("fail", "/v1/app/devices/*/summary=503", &error));
        m_ui->scope().set(feedRetryProvider, FeedRetry{{300ms}});
        m_ui->scope().controller(selectedDeviceProvider)->chooseDevice("KV-HUB-0001");
        QTRY_VERIFY_WITH_TIMEOUT(item("retrySummaryButton"), 10000);
        QVERIFY(!item("saveButton")->isEnabled());

        m_backend->faults().clear();
        QTRY_COMPARE_WITH_TIMEOUT(text("hubHeadline"), QString("Hub online"), 10000);
        QVERIFY(item("saveButton")->isEnabled());
        QVERIFY(!item("retrySummaryButton"));
        QVERIFY(!item("saveHint"));
        // The next test chooses the hub afresh and presses Retry itself.
        m_ui->scope().set(feedRetryProvider, FeedRetry{{1h}});
        m_ui->scope().controller(selectedDeviceProvider)->clear();
    }

    void summaryFailsFirstThenRetry()
    {
        QVERIFY(m_ui->waitSettled());
        router()->go(QStringLiteral("/inverter-setup"));
        QVERIFY(m_ui->waitSettled());
        QString error;
        QVERIFY(m_backend->applySwitch("fail", "/v1/app/devices/*/summary=503", &error));
        m_ui->scope().controller(selectedDeviceProvider)->chooseDevice("KV-HUB-0001");
        QTRY_VERIFY_WITH_TIMEOUT(item("retrySummaryButton"), 10000);
        QVERIFY(!item("saveButton")->isEnabled());
        QVERIFY(!item("statusMessage")); // "No hub is selected yet." was of the page before the choice
        QCOMPARE(text("saveHint"),
                 QString::fromUtf8("Could not load the hub\u2019s saved profile. Check the connection, then Retry."));
        shoot("inverter_setup_summary_failed", true);

        m_backend->faults().clear();
        scrollToEnd();
        m_ui->click(item("retrySummaryButton"));
        QTRY_COMPARE_WITH_TIMEOUT(text("hubHeadline"), QString("Hub online"), 10000);
        QVERIFY(item("saveButton")->isEnabled());
        QVERIFY(!item("retrySummaryButton"));
        QVERIFY(!item("saveHint"));
        scrollToEnd();
        m_ui->click(item("saveButton"));
        QTRY_COMPARE(text("statusMessage"), QString("Inverter LAN source saved."));
        // The page moves on to home by itself; wait for it, so nothing it
        // started is still waiting when the test ends.
        QTRY_COMPARE_WITH_TIMEOUT(router()->stack(), QStringList{"/home"}, 10000);
    }
};

QTEST_MAIN(TestInverterSetupScreen)
#include "tst_inverter_setup_screen.moc"
