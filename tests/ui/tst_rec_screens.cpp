/*
 * Walks through the recommendations pages against a local backend: the cards, applying each kind,
 * a failing summary and no selected device. The tests share one signed-in harness and one backend,
 * and run in the order they are declared. The first relies on the delay set in initTestCase(), and
 * the last leaves the app without a device. Faults are switched on in the backend to make it slow
 * or failing and cleared before the next step, while counters of handled requests show what the UI
 * really sent.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "core/network/api_client.h"
#include "core/storage/preferences_store.h"
#include "dev_backend.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kAppKey = QStringLiteral("ui-recs-app-key");
const QString kHub = QStringLiteral("KV-HUB-0001");
} // namespace

// The recommendations page and its three detail pages end to end: the real
// root view offscreen, signed in to the demo hub on the local backend, whose
// summary feed waits a minute between polls.
class TestRecScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;
    // Both counters grow over the whole run and are never reset, so a test notes their values
    // first and compares the difference.
    int m_summaries = 0;
    int m_controls = 0;

    AppRouter *router() { return rootAppRouter(); }
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QString text(const QString &name) const { return QmlHarness::textOf(item(name)); }
    // Faults stay on until faults().clear(). The value names a path pattern and what happens to
    // it: "=1500" for a delay in milliseconds, "=503:hub unreachable" for a status and its detail.
    void fault(const QString &name, const QString &value)
    {
        QString error;
        QVERIFY2(m_backend->applySwitch(name, value, &error), qPrintable(error));
    }
    void shoot(const QString &name)
    {
        m_ui->saveScreenshot(name);
    }
    // Waits for a card as well as the screen, because the screen appears before its first summary
    // has arrived.
    void openRecommendations()
    {
        router()->go(QStringLiteral("/ai-recommendations"));
        QTRY_VERIFY(item("aiRecommendationsScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(item("recCard_sell"), 10000);
        QVERIFY(m_ui->waitSettled());
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        m_backend = startUiBackend({.appKey = kAppKey});
        QVERIFY(m_backend);
        // Counts at the backend, so a press that the UI swallows is not counted. Each comparison
        // adds 0 or 1.
        connect(m_backend.get(), &DevBackend::requestHandled, this, [this](const QString &, const QString &path, int) {
            m_summaries += path.endsWith("/summary");
            m_controls += path.endsWith("/control");
        });

        const QString base = m_backend->baseUrl().toString();
        // Signs in through the repository instead of the form, and stores the token before the
        // harness is built, so the root view starts signed in.
        const QString token =
            awaitTask(AuthRepository(std::make_shared<ApiClient>(kAppKey, base)).login(demo::kEmail, demo::kPassword))
                .token;
        awaitTask(testCredentialStore().set(token));

        m_ui = std::make_unique<QmlHarness>(AppEnv{base, kAppKey});
        // With a minute between polls, a summary request seen during a short test comes from
        // something the test did, not from the timer. The exact counts in detailPage() rest on
        // this.
        m_ui->scope().overrideWith(feedPausesProvider, FeedPauses{60s, 60s});
        // The first summary comes late, to see the page before it.
        fault(QStringLiteral("delay"), QStringLiteral("/v1/app/devices/*/summary=1500"));
        router()->go(QStringLiteral("/ai-recommendations"));
        QVERIFY(m_ui->loadRoot(QSize(1100, 900)));
    }
    void cleanupTestCase()
    {
        // The UI goes before the backend it talks to. After a skip both pointers are empty and the
        // resets do nothing.
        m_ui.reset();
        m_backend.reset();
        forgetSignIn();
    }

    // Has to run first: only the very first summary is held back for 1500 ms, which leaves time to
    // see the page in its loading state.
    void recommendationsPage()
    {
        QTRY_VERIFY(item("recsLoading"));
        QVERIFY(!item("recCard_sell"));
        QVERIFY(!item("recsConsentCard")); // no "locked" before the summary
        QCOMPARE(text("screenTitle"), QStringLiteral("AI Recommendations"));
        QTRY_COMPARE(text("recsDevice"), kHub);
        shoot("recs_loading");
        // Cleared once the loading state has been checked, so later fetches are not held up.
        m_backend->faults().clear();

        QTRY_VERIFY_WITH_TIMEOUT(item("recCard_sell"), 10000);
        QVERIFY(!item("recsLoading"));
        QVERIFY(!item("recsConsentCard")); // the demo hub has consent
        const QRegularExpression energy(QStringLiteral("^(\\d+\\.\\d|—)$"));
        const QString sell = text("recCardText_sell");
        // Takes the second word: "Sell 3.2 kWh to grid..." gives "3.2". The other cards must then
        // show the same figure. It may also be a dash, when there is no value.
        const QString figure = sell.section(' ', 1, 1);
        QVERIFY2(energy.match(figure).hasMatch(), qPrintable(sell));
        QCOMPARE(sell, "Sell " + figure + " kWh to grid over the next 2 hours");
        QCOMPARE(text("recCardText_store"), "Store " + figure + " kWh in battery for later use.");
        // The figure is escaped because its dot would otherwise match any character. The hours
        // look like "3pm-5pm".
        QVERIFY(QRegularExpression("^Shift " + QRegularExpression::escape(figure) +
                                   " kWh to Battery System from \\d{1,2}[ap]m-\\d{1,2}[ap]m$")
                    .match(text("recCardText_shift"))
                    .hasMatch());
        QCOMPARE(text("recCardTitle_shift"), QStringLiteral("SHIFT"));
        // The line on where the figure comes from may be missing, but when shown it must begin
        // with "from ".
        QVERIFY(item("recCardBasis_sell") == nullptr || text("recCardBasis_sell").startsWith("from "));
        shoot("recs_data");
    }

    // Each kind: open it from its card, read it, apply it, come back.
    void detailPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("telemetry");
        QTest::addColumn<QString>("close"); // how the confirmation is closed
        QTest::newRow("sell") << "sell" << "SELL"
                              << QStringList{"power_w", "pv_w", "import_w", "export_w", "battery_soc"} << "ok";
        QTest::newRow("store") << "store" << "STORE"
                               << QStringList{"battery_soc", "power_w", "pv_w", "import_w", "export_w"} << "escape";
        QTest::newRow("shift") << "shift" << "SHIFT" << QStringList{"power_w", "pv_w", "import_w", "export_w"}
                               << "outside";
    }
    void detailPage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QStringList, telemetry);
        QFETCH(QString, close);
        openRecommendations();
        if (kind == "store") { // Enter on a focused card opens it
            // Return goes to the item with focus, so the card's button needs it before the key is
            // pressed.
            item("recCardDetails_" + kind)->forceActiveFocus();
            m_ui->pressKey(Qt::Key_Return);
        } else {
            m_ui->click(item("recCardDetails_" + kind));
        }
        // The detail page stands alone on the stack, without the list beneath it, so coming back
        // means navigating to the list and not popping a page.
        QTRY_COMPARE(router()->stack(), QStringList{"/rec/" + kind});
        QTRY_VERIFY(item("recDetailsCard"));
        QVERIFY(m_ui->waitSettled());
        QCOMPARE(text("recAction"), action);
        QVERIFY(!text("recWhy").isEmpty());
        for (const QString &key : telemetry)
            QVERIFY2(item("recTelemetryRow_" + key), qPrintable(key));
        QVERIFY(item("recControlRow_mode"));
        shoot("rec_" + kind);

        // A failing control endpoint: told, page kept, Apply works again.
        fault(QStringLiteral("fail"), QStringLiteral("/v1/app/devices/*/control=503:hub unreachable"));
        // Noted before the first Apply, so the sums below cover both the failed attempt and the
        // accepted one.
        const int controls = m_controls;
        const int summaries = m_summaries;
        if (kind == "shift")
            m_ui->pressKey(Qt::Key_Return, Qt::ControlModifier);
        else
            m_ui->click(item("recApplyButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_controls, controls + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item("toastText"), 10000);
        QCOMPARE(text("toastText"),
                 QString("Control failed: The service could not do this right now. Try again shortly."));
        // Compared again after the message is up: the failed control must not have been sent a
        // second time by itself.
        QCOMPARE(m_controls, controls + 1);
        QVERIFY(!item("recAppliedDialog") || !item("recAppliedDialog")->isVisible());
        QCOMPARE(router()->stack(), QStringList{"/rec/" + kind});
        // The button has to come back by itself, as the next step presses it again on the same
        // page.
        QTRY_VERIFY(item("recApplyButton")->isEnabled());
        shoot("rec_" + kind + "_failed");
        m_backend->faults().clear();

        // Slow but accepted: busy while in flight, one request for two presses.
        fault(QStringLiteral("delay"), QStringLiteral("/v1/app/devices/*/control=600"));
        m_ui->click(item("recApplyButton"));
        // Waiting for the disabled state makes sure the second click falls while the first request
        // is still in flight, within its 600 ms.
        QTRY_VERIFY(!item("recApplyButton")->isEnabled());
        m_ui->click(item("recApplyButton"));
        QTRY_VERIFY_WITH_TIMEOUT(text("dialogHeading") == QStringLiteral("Action applied"), 10000);
        QCOMPARE(text("dialogMessage"), QStringLiteral("Your device will pick this up on the next sync."));
        // One failed request and one accepted one make two; a third would mean that the second
        // click got through.
        QCOMPARE(m_controls, controls + 2);
        // One summary more over both attempts: the accepted control triggers a fetch and the
        // failed one does not.
        QTRY_COMPARE(m_summaries, summaries + 1); // the feed fetched at once
        m_backend->faults().clear();
        QQuickItem *thumb = item("dialogThumb");
        QVERIFY(thumb);
        // The thumb grows to full size, so the picture is taken only when its animation has ended.
        QTRY_COMPARE(thumb->scale(), 1.0);
        shoot("rec_" + kind + "_applied");

        if (close == "ok") {
            m_ui->click(item("dialogButton"));
        } else if (close == "escape") {
            m_ui->pressKey(Qt::Key_Escape);
        } else {
            // A point near the window's corner, outside the dialog.
            QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        }
        QTRY_COMPARE(router()->stack(), QStringList{"/ai-recommendations"});
        QTRY_VERIFY(item("aiRecommendationsScreen"));
    }

    // A failed fetch is told in the user's words above the last summary's
    // cards and details, kept as last known; nothing is applied from them
    // until the feed answers again.
    void summaryFailure()
    {
        openRecommendations();
        fault(QStringLiteral("fail"), QStringLiteral("/v1/app/devices/*/summary=500:boom"));
        // Invalidating the provider makes the feed fetch now instead of up to a minute later. The
        // fault is set before it, so that this fetch is the one that fails.
        m_ui->scope().invalidate(dashboardSummaryProvider);
        QTRY_VERIFY_WITH_TIMEOUT(item("recsError"), 10000);
        QCOMPARE(text("recsError"), QString("Error: The service could not do this right now. Try again shortly."));
        QVERIFY(item("recCard_sell"));
        QVERIFY2(text("noticeText").startsWith("Last known figures from "), qPrintable(text("noticeText")));
        QCOMPARE(text("recsDevice"), kHub);
        shoot("recs_error");

        router()->go(QStringLiteral("/rec/sell"));
        QTRY_VERIFY(item("recDetailsScreen"));
        QVERIFY(m_ui->waitSettled());
        QCOMPARE(text("recStateText"), QString("The service could not do this right now. Try again shortly."));
        QVERIFY(item("recDetailsCard"));
        QVERIFY2(text("noticeText").startsWith("Last known figures from "), qPrintable(text("noticeText")));
        // Apply stays visible but disabled, since the figures it would act on are only the last
        // known ones.
        QVERIFY(!item("recApplyButton")->isEnabled());
        shoot("rec_error");
        // The fault has to go before the new fetch, or that would fail as well. Once it succeeds,
        // the error and the notice must both disappear and Apply must work again.
        m_backend->faults().clear();
        m_ui->scope().invalidate(dashboardSummaryProvider);
        QTRY_VERIFY_WITH_TIMEOUT(item("recApplyButton")->isEnabled(), 10000);
        QVERIFY(!item("recStateText"));
        QVERIFY(!item("noticeText"));
    }

    // Runs last because it clears the selected device and does not set it again; the other tests
    // need the hub.
    void noDevice()
    {
        m_ui->scope().controller(selectedDeviceProvider)->setDevice(QString());
        router()->go(QStringLiteral("/rec/store"));
        QTRY_VERIFY(item("recDetailsScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(text("recStateText"), QStringLiteral("No device selected"), 10000);
        // Without a device the button is absent, unlike after a failed fetch, where it is only
        // disabled.
        QVERIFY(!item("recApplyButton"));
        QVERIFY(m_ui->waitSettled());
        shoot("rec_no_device");
        m_ui->click(item("recBack"));
        QTRY_COMPARE(router()->stack(), QStringList{"/ai-recommendations"});
        QTRY_COMPARE(text("recsDevice"), QStringLiteral("—"));
        // The cards stay without a device, with a dash in place of the figure.
        QTRY_VERIFY(item("recCard_sell"));
        QCOMPARE(text("recCardText_sell"), QStringLiteral("Sell — kWh to grid over the next 2 hours"));
        shoot("recs_no_device");
        // If repeats counted, holding Escape to leave one page could run on through the next ones.
        // A separate press does go to /home.
        m_ui->repeatKey(Qt::Key_Escape); // a held key does nothing
        QCOMPARE(router()->stack(), QStringList{"/ai-recommendations"});
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(router()->stack(), QStringList{"/home"});
    }
};

QTEST_MAIN(TestRecScreens)
#include "tst_rec_screens.moc"
