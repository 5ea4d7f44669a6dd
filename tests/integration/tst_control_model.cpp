// The control screen's model against a real HTTP peer on loopback: the
// mode it starts in and follows, what a summary update sends (nothing),
// one request at a time, the roll-back of a failed mode change, the exact
// bodies, and a change followed until the hub shows it.

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "app/toast_center.h"
#include "features/control/control_model.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <memory>

namespace {

// Accepts a UTC time with exactly three millisecond digits and a closing Z, so a time cut to whole
// seconds, such as 2099-01-01T00:00:00Z, does not match.
const QRegularExpression kRequestedAt(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));

} // namespace

// A test steers the model by changing the three answer members below: the server's handler reads
// them at each request, so the next poll of the summary feed carries the change to the model. What
// the model sends back is read from the server's recorded requests. Waits are needed after a
// change because the model learns of it only with a later summary.
class TestControlModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<RootScope> m_scope;
    // What the server answers.
    QJsonObject m_control;  // the summary's control map
    QJsonObject m_payload;  // the telemetry payload
    // Tests replace this to make control requests fail or answer late; the summary requests are
    // not affected.
    ScriptedResponse m_controlAnswer = ScriptedResponse::json(200, QJsonObject{{"ok", true}});

    ScriptedResponse answer(const RecordedRequest &request) const
    {
        if (request.path.endsWith("/summary")) {
            QJsonObject summary{{"device_id", "hub-1"},
                                {"latest", QJsonObject{{"ts", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                                       {"payload", m_payload}}}};
            // An empty map leaves the key out of the summary instead of sending an empty object.
            if (!m_control.isEmpty())
                summary.insert("control", m_control);
            return ScriptedResponse::json(200, summary);
        }
        if (request.path.endsWith("/control"))
            return m_controlAnswer;
        return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
    }

    // Returns the inner "control" objects in order of arrival. A request without one still adds an
    // empty object, so the list's size is the number of control posts for hub-1.
    QList<QJsonObject> controlBodies() const
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &r : m_server->requests()) {
            if (r.method == "POST" && r.path == "/v1/app/devices/hub-1/control")
                bodies << r.jsonBody().value("control").toObject();
        }
        return bodies;
    }
    // Counts requests that have arrived, whether or not their answer has been read.
    int summaryFetches() const { return m_server->requestsEndingWith("/summary"); }
    void select(const QString &hub) { (*m_scope)->controller(selectedDeviceProvider)->setDevice(hub); }

    // Fetches a summary at once and waits until the model has it.
    bool nextSummary()
    {
        // The count is taken before the feed is invalidated, so a fetch that starts at once is
        // still seen as new.
        const int before = summaryFetches();
        (*m_scope)->invalidate(dashboardSummaryProvider);
        // Both conditions are needed: the count alone rises while the answer is still under way,
        // and the loading flag alone could be read before the new fetch starts. It gives false
        // after 10 seconds, so callers check the result.
        return QTest::qWaitFor(
            [&] { return summaryFetches() > before && !(*m_scope)->read(dashboardSummaryProvider).isLoading(); },
            10000);
    }

    // Together with ai_action "sell" this plan gives the title "SELL +2.5 kWh", which several
    // tests wait for as the sign that the first summary has reached the model.
    static QJsonObject details()
    {
        return QJsonObject{{"plan", QJsonObject{{"planned_kwh", 2.5}, {"end_at", "2099-01-01T00:00:00Z"}}}};
    }

private slots:
    void init()
    {
        // Qt Test runs all test functions on one object, so the answers are set afresh here;
        // otherwise a failing answer from one test would carry over into the next.
        m_control = QJsonObject{{"mode", "auto"}, {"auto", true}};
        m_payload = QJsonObject{{"export_w", 900}, {"ai_action", "sell"}};
        m_payload.insert("forecast", details());
        m_controlAnswer = ScriptedResponse::json(200, QJsonObject{{"ok", true}});
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &r) { return answer(r); });
        // The server must exist by now, because its base URL goes into the environment that the
        // scope hands out.
        m_scope = std::make_unique<RootScope>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        (*m_scope)->overrideWithFactory(authControllerProvider,
                                        [](Ref &) { return std::make_unique<FixedSession>(); });
        FeedPauses pauses;
        // Following a change by hand needs its two feed periods to be long.
        const bool slowFeed = QByteArray(QTest::currentTestFunction()) == "confirmSendsThePlanAndFollowsIt";
        // At 150 ms a test can change m_control and simply wait for the next poll. At 3000 ms two
        // periods last about 6 seconds, which leaves room to step through summaries with
        // nextSummary() before the change counts as not applied.
        pauses.summaryPause = std::chrono::milliseconds(slowFeed ? 3000 : 150);
        (*m_scope)->overrideWith(feedPausesProvider, pauses);
        auto session = (*m_scope)->watch(authControllerProvider, [] { });
        // The hub is selected only after the session has data, so the tests do not start in the
        // middle of a restore.
        QTRY_VERIFY((*m_scope)->read(authControllerProvider).hasData());
        select("hub-1");
    }
    void cleanup()
    {
        // The scope goes first, since its feed polls the server and must not outlive it.
        m_scope.reset();
        m_server.reset();
    }

    // The screen opens in the hub's own mode and follows it while the user
    // has not touched the switch; no summary update sends anything.
    void followsTheHubAndSendsNothing()
    {
        m_control = QJsonObject{{"mode", "manual"}, {"auto", false}};
        ControlModel model;
        QVERIFY(model.view().autoOn); // nothing known yet
        QTRY_VERIFY_WITH_TIMEOUT(!model.view().autoOn, 10000);
        QVERIFY(model.view().confirmEnabled);

        // The hub's mode is given in three shapes in this test: both keys, "mode" alone and "auto"
        // alone. The switch has to follow each of them.
        m_control = QJsonObject{{"mode", "auto"}};
        QTRY_VERIFY_WITH_TIMEOUT(model.view().autoOn, 10000);
        m_control = QJsonObject{{"auto", false}};
        QTRY_VERIFY_WITH_TIMEOUT(!model.view().autoOn, 10000);
        // One more full fetch gives a wrongly sent request the time to show up before the check
        // for none.
        QVERIFY(nextSummary());
        QVERIFY(controlBodies().isEmpty());

        // Once the user has chosen, the hub's mode no longer moves the switch.
        awaitTask(model.submitAuto(true));
        QCOMPARE(controlBodies().size(), 1);
        QVERIFY(nextSummary());
        // The hub still reports auto false here, so only the user's own choice can be holding the
        // switch on.
        QVERIFY(model.view().autoOn);
        QCOMPARE(controlBodies().size(), 1);
    }

    // One request at a time: while it runs every control is off and every
    // second action is ignored.
    void busyBlocksEverything()
    {
        ControlModel model;
        QTRY_VERIFY_WITH_TIMEOUT(model.view().detailsTitle.startsWith("SELL +2.5 kWh"), 10000);
        QSignalSpy thumbs(&model, &ControlModel::thumbsUp);
        // The 600 ms delay keeps the request in flight while the checks and the four ignored
        // actions below run.
        m_controlAnswer = m_controlAnswer.after(600);

        // The task runs up to its first wait as soon as it is called, so the view is already busy
        // and the switch already moved on the next line.
        QCoro::Task<> first = model.submitAuto(false);
        QVERIFY(model.view().busy);
        QVERIFY(!model.view().autoOn);
        QVERIFY(!model.view().modeEnabled);
        QVERIFY(!model.view().tabsEnabled);
        QVERIFY(!model.view().sliderEnabled);
        QVERIFY(!model.view().confirmEnabled);
        model.setAuto(true);
        model.confirm();
        model.choosePlan(2);
        model.movePower(0.1);
        awaitTask(std::move(first));

        QCOMPARE(controlBodies().size(), 1);
        // This is the body of the first action. The setAuto(true) and confirm() calls made while
        // busy were dropped, not queued for later.
        QCOMPARE(controlBodies().first().value("mode"), QJsonValue("manual"));
        QVERIFY(!model.view().busy);
        QVERIFY(!model.view().autoOn);
        // Plan 0 and power 0.6 are the starting values, so choosePlan(2) and movePower(0.1) left
        // no trace.
        QCOMPARE(model.view().planIndex, 0);
        QCOMPARE(model.view().sliderValue, 0.6);
        QCOMPARE(thumbs.size(), 1);
        QCOMPARE(thumbs.first().first().toString(), QString("Auto stopped"));
        QVERIFY(model.view().tabsEnabled);
        QVERIFY(model.view().confirmEnabled);
    }

    // A failed mode change puts the switch back and says why.
    void failedModeChangeRollsBack()
    {
        ControlModel model;
        QTRY_VERIFY_WITH_TIMEOUT(model.view().detailsTitle.startsWith("SELL +2.5 kWh"), 10000);
        // The toast centre is shared by the whole process; a spy made here counts just the toasts
        // from this point on.
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        QSignalSpy thumbs(&model, &ControlModel::thumbsUp);
        m_controlAnswer = ScriptedResponse::json(500, QJsonObject{{"detail", "hub offline"}}).after(200);

        QCoro::Task<> change = model.submitAuto(false);
        // The switch moves before the server has answered, which is why a failure has something to
        // undo.
        QVERIFY(!model.view().autoOn);
        awaitTask(std::move(change));
        QVERIFY(model.view().autoOn);
        QVERIFY(!model.view().busy);
        QCOMPARE(toasts.size(), 1);
        const QString toast = toasts.first().first().toString();
        // The server's own detail, "hub offline", does not reach the user; a general sentence for
        // the failure takes its place.
        QCOMPARE(toast, QString("Auto update failed: The service could not do this right now. Try again shortly."));
        QCOMPARE(thumbs.size(), 0);

        // Rolled back to following the hub, which now says manual.
        m_control = QJsonObject{{"auto", false}};
        QTRY_VERIFY_WITH_TIMEOUT(!model.view().autoOn, 10000);

        // A failed confirmation keeps the plan and says why.
        model.choosePlan(1);
        // m_controlAnswer is still the 500 from above, so this request fails as well.
        awaitTask(model.submitManualConfirm());
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.last().first().toString(),
                 QString("Control failed: The service could not do this right now. Try again shortly."));
        QCOMPARE(model.view().planIndex, 1);
        QVERIFY(!model.view().autoOn);
        // One body for the mode change and one for the confirmation: a failed request is not
        // repeated.
        QCOMPARE(controlBodies().size(), 2);
    }

    void noHubChangesNothing()
    {
        select(QString());
        ControlModel model;
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        // No view change at all is expected, so the switch may not even flip briefly and return.
        QSignalSpy changed(&model, &ControlModel::viewChanged);
        awaitTask(model.submitAuto(false));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QString("No device selected"));
        QVERIFY(model.view().autoOn);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(model.view().deviceText, QString("Device: —"));
        QTest::qWait(100);
        QVERIFY(controlBodies().isEmpty());
    }

    // The manual confirmation's body, then "pending" until a summary shows
    // the hub doing it.
    void confirmSendsThePlanAndFollowsIt()
    {
        // The hub starts on "sell" so that its summaries cannot be taken for the "store" plan
        // confirmed below.
        m_control = QJsonObject{{"auto", false}, {"intent", "sell"}};
        ControlModel model;
        QTRY_VERIFY_WITH_TIMEOUT(model.view().confirmEnabled, 10000);
        QSignalSpy thumbs(&model, &ControlModel::thumbsUp);
        model.choosePlan(1);
        // The value is set, not added: the slider goes from 0.6 to 0.3, and 0.3 is what the body
        // carries.
        model.movePower(0.3);
        QCOMPARE(model.view().confirmLabel, QString("Confirm Store Power"));
        awaitTask(model.submitManualConfirm());

        QCOMPARE(controlBodies().size(), 1);
        QJsonObject body = controlBodies().first();
        QVERIFY2(kRequestedAt.match(body.value("requested_at").toString()).hasMatch(),
                 qPrintable(body.value("requested_at").toString()));
        // The time differs on each run, so it is checked by pattern and removed; the rest must
        // then match exactly, with no extra key.
        body.remove("requested_at");
        QCOMPARE(body, (QJsonObject{{"source", "mobile_app"}, {"auto", false}, {"intent", "store"},
                                    {"power_frac", 0.3}}));
        QVERIFY(body.value("power_frac").isDouble());
        QCOMPARE(thumbs.size(), 1);
        QCOMPARE(thumbs.first().first().toString(), QString("Queued"));
        QCOMPARE(model.view().commandText, QString("pending"));

        // Summaries that do not show it yet leave it pending.
        QVERIFY(nextSummary());
        QCOMPARE(model.view().commandText, QString("pending"));
        // The matching intent is not enough: while the hub's own command status is pending, the
        // change stays pending and no outcome is set.
        m_control = QJsonObject{{"auto", false}, {"intent", "store"}, {"command_status", "pending"}};
        QVERIFY(nextSummary());
        QCOMPARE(model.view().commandText, QString("pending"));
        QVERIFY(!(*m_scope)->read(commandOutcomeProvider));
        m_control.insert("command_status", "applied");
        QVERIFY(nextSummary());
        QCOMPARE(model.view().commandText, QString("applied"));
        // Told once, for the desktop's notification.
        QCOMPARE((*m_scope)->read(commandOutcomeProvider),
                 (std::optional<CommandOutcome>(CommandOutcome{"hub-1", true, 1})));
        QVERIFY(nextSummary());
        QCOMPARE((*m_scope)->read(commandOutcomeProvider),
                 (std::optional<CommandOutcome>(CommandOutcome{"hub-1", true, 1})));
    }

    // Two feed periods without the hub showing it.
    void notAppliedAfterTwoPeriods()
    {
        // The hub keeps reporting "sell" throughout, so the "hold" plan confirmed below never
        // appears in a summary.
        m_control = QJsonObject{{"auto", false}, {"intent", "sell"}};
        ControlModel model;
        QTRY_VERIFY_WITH_TIMEOUT(model.view().confirmEnabled, 10000);
        model.choosePlan(3);
        awaitTask(model.submitManualConfirm());
        QCOMPARE(controlBodies().first().value("intent"), QJsonValue("hold"));
        // The slider was not touched, so its starting value is sent.
        QCOMPARE(controlBodies().first().value("power_frac"), QJsonValue(0.6));
        QCOMPARE(model.view().commandText, QString("pending"));
        // With a 150 ms pause, two periods take roughly 300 ms plus the fetches, well inside the 5
        // second limit.
        QTRY_COMPARE_WITH_TIMEOUT(model.view().commandText, QString("not applied yet"), 5000);
        QCOMPARE((*m_scope)->read(commandOutcomeProvider),
                 (std::optional<CommandOutcome>(CommandOutcome{"hub-1", false, 1})));
    }

    // A page closed while its request runs shows nothing afterwards.
    void closedPageStaysQuiet()
    {
        // Held by pointer so that the model can be destroyed while its request is still running.
        auto model = std::make_unique<ControlModel>();
        QTRY_VERIFY_WITH_TIMEOUT(model->view().detailsTitle.startsWith("SELL +2.5 kWh"), 10000);
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        m_controlAnswer = ScriptedResponse::json(500, QJsonObject()).after(300);
        model->setAuto(false);
        // The page is closed only after the request has arrived; the 300 ms delay then leaves time
        // to destroy the model before the failure comes back.
        QTRY_COMPARE_WITH_TIMEOUT(controlBodies().size(), 1, 5000);
        model.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->pendingAnswers(), 0, 5000);
        // The answer has left the server by now, and this wait lets the client side handle it
        // before the toasts are counted.
        QTest::qWait(100);
        QCOMPARE(toasts.size(), 0);
    }
};

// No window is shown, so a core application is enough; it supplies the event loop that the network
// and the waits need.
QTEST_GUILESS_MAIN(TestControlModel)
#include "tst_control_model.moc"
