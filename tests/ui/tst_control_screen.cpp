#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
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
const QString kAppKey = QStringLiteral("ui-control-app-key");
} // namespace

// The control screen end to end: the real root view offscreen, signed in
// to the demo hub KV-HUB-0001 (automatic mode, complete plan details) on
// the local backend, whose clock the test moves on so the hub's next
// report comes when the test wants it.
class TestControlScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;
    QDateTime m_now;
    int m_controlPosts = 0;

    AppRouter *router() { return rootAppRouter(); }
    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }
    QString text(const char *name) const { return QmlHarness::textOf(item(name)); }
    bool checked(const char *name) const { return item(name) && item(name)->property("checked").toBool(); }
    bool isEnabled(const char *name) const { return item(name) && item(name)->isEnabled(); }
    void setSwitch(const QString &name, const QString &value)
    {
        QString error;
        QVERIFY2(m_backend->applySwitch(name, value, &error), qPrintable(error));
    }
    void shoot(const QString &name)
    {
        m_ui->saveScreenshot(name);
    }
    std::optional<DeviceSummary> hubSummary() { return summaryOrNull(m_ui->scope().read(dashboardSummaryProvider)); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        // Midday today, so the hub has a surplus to plan with.
        m_now = QDateTime(QDate::currentDate(), QTime(12, 30, 5), Qt::LocalTime).toUTC(); // between two hub reports
        DevBackend::Options options;
        options.appKey = kAppKey;
        options.passwordIterations = 1000;
        options.clock = [this] { return m_now; };
        m_backend = std::make_unique<DevBackend>(options);
        QVERIFY(m_backend->listen(0) != 0);
        connect(m_backend.get(), &DevBackend::requestHandled, this,
                [this](const QString &method, const QString &path, int) {
                    m_controlPosts += method == QLatin1String("POST") && path.endsWith("/control");
                });

        const QString base = m_backend->baseUrl().toString();
        const QString token = awaitTask(AuthRepository(std::make_shared<ApiClient>(kAppKey, base))
                                            .login(demo::kEmail, demo::kPassword))
                                  .token;
        awaitTask(testCredentialStore().set(token));
        m_ui = std::make_unique<QmlHarness>(AppEnv{base, kAppKey});
        // A sent command reads "not applied yet" after two summary pauses; 2 s
        // leaves the steps between a confirm and the hub's report room on a
        // loaded machine.
        m_ui->scope().overrideWith(feedPausesProvider, FeedPauses{2s, 60s});
        router()->go(QStringLiteral("/control"));
        QVERIFY(m_ui->loadRoot(QSize(1280, 900)));
    }
    void cleanupTestCase()
    {
        m_ui.reset();
        m_backend.reset();
        forgetSignIn();
    }

    // Opens in the hub's automatic mode: plan controls off, nothing sent.
    void opensInTheHubsMode()
    {
        QTRY_VERIFY(item("controlScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(text("deviceLabel"), QString("Device: KV-HUB-0001"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(text("detailsTitle").startsWith("SELL +"), 10000);
        QVERIFY(checked("autoSwitch"));
        QVERIFY(!isEnabled("planTabs"));
        QVERIFY(!isEnabled("confirmButton"));
        QVERIFY(!isEnabled("powerSlider"));
        QVERIFY(text("surplusText").endsWith(" W Surplus"));
        QVERIFY(text("updatedText").startsWith("Updated "));
        QVERIFY(text("gainLabel").startsWith("Est. Gain: ~ "));
        QVERIFY(text("chargeLabel").startsWith("Est. Charge: ~ "));
        // The plan's window is 13:00–15:00 by the backend's clock, but the
        // console counts down by the real one: past 15:00 the window is over.
        const QDateTime windowEnd(QDate::currentDate(), QTime(15, 0), Qt::LocalTime);
        if (QDateTime::currentDateTime() < windowEnd)
            QVERIFY2(text("remainingLabel").endsWith("m remain"), qPrintable(text("remainingLabel")));
        else
            QCOMPARE(text("remainingLabel"), QString("Ended"));
        QCOMPARE(text("confirmButton"), QString("Confirm Sell Power"));
        QVERIFY(text("timelineTitle").startsWith("Last: "));
        QVERIFY(m_ui->waitSettled());
        // Automatic mode breathes the tile's glow, which the software
        // renderer does not draw: nothing may tick for it here.
        auto *pulse = item("modeTile")->findChild<QObject *>(QStringLiteral("modePulse"));
        QVERIFY(pulse);
        QVERIFY(!pulse->property("running").toBool());
        shoot("control_auto");
        QCOMPARE(m_controlPosts, 0);
    }

    // Switch to manual, choose STORE, confirm, and see the hub take it up
    // at its next report.
    void manualStoreIsApplied()
    {
        m_ui->click(item("autoSwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(item("dialogMessage"), 10000);
        QCOMPARE(text("dialogMessage"), QString("Auto stopped"));
        QCOMPARE(m_controlPosts, 1);
        QVERIFY(!checked("autoSwitch"));
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!item("dialogMessage"));

        QTRY_VERIFY(isEnabled("planTabs"));
        QVERIFY(m_ui->waitSettled());
        m_ui->click(item("planTab_1"));
        QTRY_VERIFY2(text("detailsTitle").startsWith("STORE +"), qPrintable(text("detailsTitle")));
        QCOMPARE(text("confirmButton"), QString("Confirm Store Power"));
        QCOMPARE(text("detailsSubtitle"), QString("Charge battery using surplus power"));
        QVERIFY(isEnabled("powerSlider"));
        QVERIFY(isEnabled("confirmButton"));
        shoot("control_manual_details");

        m_ui->click(item("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(item("dialogMessage"), 10000);
        QCOMPARE(text("dialogMessage"), QString("Queued"));
        QCOMPARE(m_controlPosts, 2);
        QCOMPARE(text("commandText"), QString("pending"));
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!item("dialogMessage"));

        // The backend took the request; the hub picks it up at its next report.
        // Waited for by its intent: the mode change before it is pending too.
        QTRY_COMPARE_WITH_TIMEOUT(summary::control(*hubSummary()).value("intent").toString(), QString("store"),
                                  10000);
        QCOMPARE(summary::control(*hubSummary()).value("command_status").toString(), QString("pending"));
        QCOMPARE(summary::control(*hubSummary()).value("source").toString(), QString("mobile_app"));
        QCOMPARE(text("commandText"), QString("pending"));
        m_now = m_now.addSecs(10);
        QTRY_COMPARE_WITH_TIMEOUT(text("commandText"), QString("applied"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text("timelineTitle"), QString("Last: STORE"), 10000);
        QVERIFY(!checked("autoSwitch"));
        shoot("control_manual_applied");
        QCOMPARE(m_controlPosts, 2);
    }

    // A slow request: every control off and the confirm button busy.
    void busyWhileSending()
    {
        setSwitch(QStringLiteral("delay"), QStringLiteral("/v1/app/devices/*/control=1500"));
        m_ui->click(item("confirmButton"));
        QTRY_VERIFY(!isEnabled("confirmButton"));
        QVERIFY(!isEnabled("planTabs"));
        QVERIFY(!isEnabled("powerSlider"));
        QVERIFY(!isEnabled("modeTile"));
        QVERIFY(item("confirmButton")->property("busy").toBool());
        m_ui->click(item("modeTile")); // ignored while busy
        m_ui->saveScreenshot("control_busy");
        QTRY_VERIFY_WITH_TIMEOUT(item("dialogMessage"), 10000);
        QCOMPARE(text("dialogMessage"), QString("Queued"));
        QCOMPARE(m_controlPosts, 3);
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!item("dialogMessage"));
        m_backend->faults().clear();
    }

    // No plan details: the tabs react, but the slider and confirm stay off.
    void manualWithoutDetails()
    {
        setSwitch(QStringLiteral("plan-details"), QStringLiteral("KV-HUB-0001=absent"));
        QTRY_COMPARE_WITH_TIMEOUT(text("detailsSubtitle"), QString("Awaiting live device data"), 10000);
        QCOMPARE(text("detailsTitle"), QString("STORE —"));
        QCOMPARE(text("powerLabel"), QString("—"));
        QCOMPARE(text("remainingLabel"), QString("—"));
        QVERIFY(!isEnabled("confirmButton"));
        QVERIFY(!isEnabled("powerSlider"));
        m_ui->click(item("planTab_3"));
        QTRY_COMPARE(text("detailsTitle"), QString("HOLD —"));
        QCOMPARE(text("confirmButton"), QString("Confirm Hold Mode"));
        shoot("control_manual_empty");
        // Keys 1–4 choose a plan as the tabs do.
        item("controlScreen")->forceActiveFocus();
        m_ui->pressKey(Qt::Key_2);
        QTRY_COMPARE(text("detailsTitle"), QString("STORE —"));
        QCOMPARE(m_controlPosts, 3);
    }
};

QTEST_MAIN(TestControlScreen)
#include "tst_control_screen.moc"
