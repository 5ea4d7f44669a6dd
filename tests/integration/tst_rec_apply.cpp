// "Apply Action" of the recommendation detail page against a real HTTP peer:
// the summary feed and the control request both go to a recording server
// on loopback, which fails, delays or accepts the control.

#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/toast_center.h"
#include "features/rec_details/rec_details_model.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "test_scope.h"

#include <memory>

// Lets a ScriptedResponse be a column of the failure table.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// Serves both as the advice in the feed and as the control expected back, so the "shift advice"
// row proves that it is passed on unchanged.
const QJsonObject kAdvice{{"mode", "manual"}, {"target_w", 1500}};

} // namespace

// The handler set in init() answers by the end of the path and reads m_ai and m_controlAnswer when
// a request arrives, so a test steers the server by changing these members, even between two
// presses.
class TestRecApply : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<RootScope> m_scope;
    ScriptedResponse m_controlAnswer = ScriptedResponse::json(200, QJsonObject{{"ok", true}});
    QJsonObject m_ai;

    // Compares the end of the path, so callers need not spell out the device part.
    int requestsTo(const QByteArray &suffix) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server->requests())
            n += r.path.endsWith(suffix) ? 1 : 0;
        return n;
    }

    // A page of that kind whose summary has arrived.
    std::unique_ptr<RecDetailsModel> openPage(const QString &kind)
    {
        auto model = std::make_unique<RecDetailsModel>();
        model->setKind(kind);
        // The page can apply once its summary is in, which makes canApply the sign to wait for.
        // After 10 seconds the result is null, so callers check the pointer before using it.
        if (!QTest::qWaitFor([&] { return model->view().canApply; }, 10000))
            return nullptr;
        return model;
    }

    // Gives the first control request, or an empty record when there is none; the test that uses
    // it checks the count beforehand.
    RecordedRequest controlRequest() const
    {
        for (const RecordedRequest &r : m_server->requests()) {
            if (r.path.endsWith("/control"))
                return r;
        }
        return {};
    }

private slots:
    void init()
    {
        // Qt Test runs all tests on one fixture object, so values changed by an earlier test have
        // to be put back.
        m_controlAnswer = ScriptedResponse::json(200, QJsonObject{{"ok", true}});
        m_ai = QJsonObject{};
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &request) {
            if (request.path.endsWith("/summary")) {
                return ScriptedResponse::json(
                    200, QJsonObject{{"device_status", "active"},
                                     {"ai", m_ai},
                                     {"latest", QJsonObject{{"payload", QJsonObject{{"export_w", 1800}}}}}});
            }
            if (request.path.endsWith("/control"))
                return m_controlAnswer;
            return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
        });
        // The fixed session is installed before the device is selected or a page is opened, so
        // whatever reads the provider from then on gets that session.
        m_scope = std::make_unique<RootScope>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        (*m_scope)->overrideWithFactory(authControllerProvider,
                                        [](Ref &) { return std::make_unique<FixedSession>(); });
        (*m_scope)->controller(selectedDeviceProvider)->setDevice(QStringLiteral("hub-1"));
    }
    void cleanup()
    {
        // The scope may still hold a running feed, so it goes while the server exists.
        m_scope.reset();
        m_server.reset();
    }

    // Success: one request with the page's control, the feed fetched again
    // at once, and the confirmation.
    void successSendsAndRestartsTheFeed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("ai");
        QTest::addColumn<QJsonObject>("sent");
        // With an empty "ai" object the page falls back to the control of its kind, here an export
        // limit of 0 and a reason that names the kind.
        QTest::newRow("sell default") << "sell" << QJsonObject{}
                                      << QJsonObject{{"mode", "normal"}, {"export_limit_w", 0},
                                                     {"reason", "user_apply_sell"}};
        QTest::newRow("store default") << "store" << QJsonObject{}
                                       << QJsonObject{{"mode", "normal"}, {"charge_target_soc", 85},
                                                      {"reason", "user_apply_store"}};
        // With advice in the feed, the advice is the whole control; no reason is added.
        QTest::newRow("shift advice") << "shift" << QJsonObject{{"ai_advice", kAdvice}} << kAdvice;
    }
    void successSendsAndRestartsTheFeed()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, ai);
        QFETCH(QJsonObject, sent);
        // Set before the page opens, because the page takes the advice from the summary it waits
        // for there.
        m_ai = ai;
        std::unique_ptr<RecDetailsModel> page = openPage(kind);
        QVERIFY(page);
        // Taken after the page has loaded, so that the fetch for opening is not counted as the
        // restart.
        const int summaries = requestsTo("/summary");
        QSignalSpy applied(page.get(), &RecDetailsModel::applied);
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);

        page->apply();
        // Checked without running the event loop: apply() has to change the view before it
        // returns, or a second press could slip in.
        QVERIFY(page->view().applying);
        QVERIFY(!page->view().canApply);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
        QVERIFY(!page->view().applying);
        QCOMPARE(requestsTo("/control"), 1);
        const RecordedRequest control = controlRequest();
        QCOMPARE(control.method, QByteArray("POST"));
        QCOMPARE(control.path, QByteArray("/v1/app/devices/hub-1/control"));
        // The control is sent wrapped in a "control" object, not as the bare body.
        QCOMPARE(control.jsonBody(), (QJsonObject{{"control", sent}}));
        // Fetched again at once, not after the feed's 10 s pause.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/summary"), summaries + 1, 5000);
        // Success is told by the applied signal alone; the toast centre stays silent.
        QCOMPARE(toasts.size(), 0);
    }

    // A failure is told, leaves the page as it was and lets Apply be pressed
    // again; the feed is not restarted.
    void failureIsToldAndApplyWorksAgain_data()
    {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server error")
            << ScriptedResponse::json(500, QJsonObject{{"detail", "hub offline"}})
            << "Control failed: The service could not do this right now. Try again shortly.";
        // The connection drops without any HTTP status, so the text has to differ from that of the
        // server error.
        QTest::newRow("hang-up")
            << ScriptedResponse::hangup()
            << "Control failed: The service could not be reached. Check the connection and try again.";
    }
    void failureIsToldAndApplyWorksAgain()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(QString, toast);
        m_controlAnswer = answer;
        std::unique_ptr<RecDetailsModel> page = openPage("sell");
        QVERIFY(page);
        // A copy of the whole view, so the comparison below also proves that applying and canApply
        // are back to their earlier values.
        const rec_details::RecDetailsView before = page->view();
        const int summaries = requestsTo("/summary");
        QSignalSpy applied(page.get(), &RecDetailsModel::applied);
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);

        page->apply();
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, 10000);
        // Compares the beginning only, so the toast may carry further text after the sentence.
        QVERIFY2(toasts.at(0).at(0).toString().startsWith(toast), qPrintable(toasts.at(0).at(0).toString()));
        QCOMPARE(page->view(), before);
        QCOMPARE(applied.size(), 0);
        // That something does not happen cannot be waited for, so a refetch gets 200 ms to show up
        // before the count is compared.
        QTest::qWait(200);
        QCOMPARE(requestsTo("/summary"), summaries);

        // (The network layer itself may resend a request its connection dropped.)
        const int sent = requestsTo("/control");
        // The server now accepts, and an empty object with status 200 is enough for success.
        m_controlAnswer = ScriptedResponse::json(200, QJsonObject{});
        page->apply();
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
        QCOMPARE(requestsTo("/control"), sent + 1);
        // Still the one toast from the failure; the second press added none.
        QCOMPARE(toasts.size(), 1);
    }

    // Presses while a request is in flight send nothing more.
    void busyIgnoresMorePresses()
    {
        // The answer is held back for 400 ms, which keeps the first request open during the other
        // presses.
        m_controlAnswer = ScriptedResponse::json(200, QJsonObject{}).after(400);
        std::unique_ptr<RecDetailsModel> page = openPage("store");
        QVERIFY(page);
        QSignalSpy applied(page.get(), &RecDetailsModel::applied);
        page->apply();
        page->apply();
        // The keyboard has its own entry point and must respect the same busy state.
        page->applyFromKeyboard(false);
        QVERIFY(page->view().applying);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
        // Leaves time for a late second request to arrive before the count is taken.
        QTest::qWait(200);
        QCOMPARE(requestsTo("/control"), 1);
        QCOMPARE(applied.size(), 1);
        QVERIFY(page->view().canApply);
    }

    // The page closes while the request is in flight: the feed still
    // restarts for whoever watches it, and nothing is told to the closed page.
    void closedDuringTheRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("summariesAfter");
        // An accepted control adds one summary fetch even though the page is gone; a refused one
        // adds none.
        QTest::newRow("accepted") << 200 << 1;
        QTest::newRow("refused") << 500 << 0;
    }
    void closedDuringTheRequest()
    {
        QFETCH(int, status);
        QFETCH(int, summariesAfter);
        m_controlAnswer = ScriptedResponse::json(status, QJsonObject{}).after(400);
        // Another screen keeps the feed alive.
        auto other = (*m_scope)->watch(dashboardSummaryProvider, [] { });
        std::unique_ptr<RecDetailsModel> page = openPage("shift");
        QVERIFY(page);
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        const int summaries = requestsTo("/summary");
        page->apply();
        // The request has to reach the server before the page closes; otherwise the test could
        // close it with nothing in flight.
        QTRY_COMPARE(requestsTo("/control"), 1);
        page.reset();
        // Waits until the delayed answer has left the server, since counting earlier would miss
        // its effect.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->pendingAnswers(), 0, 5000);
        // For the refused row the expected count already holds here, so the pause and the second
        // comparison below do the real check.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/summary"), summaries + summariesAfter, 10000);
        QTest::qWait(300); // and no further refetch
        QCOMPARE(requestsTo("/summary"), summaries + summariesAfter);
        // Holds for the refused row too: the 500 that gives a toast on an open page is dropped
        // here.
        QCOMPARE(toasts.size(), 0);
    }

    // Back pops when it can, otherwise goes to the recommendations.
    void back()
    {
        std::shared_ptr<AppRouter> router = (*m_scope)->read(appRouterProvider);
        RecDetailsModel page;
        // Leaves the page as the only entry, so there is nothing to pop and back() has to go to
        // the list instead.
        router->go("/rec/sell");
        page.back();
        QCOMPARE(router->stack(), QStringList{"/ai-recommendations"});
        // Now the list lies beneath the page, so back() pops. Both ways end with the same single
        // entry, which also shows that the first did not leave "/rec/sell" behind.
        router->push("/rec/store");
        page.back();
        QCOMPARE(router->stack(), QStringList{"/ai-recommendations"});
    }
};

QTEST_GUILESS_MAIN(TestRecApply)
#include "tst_rec_apply.moc"
