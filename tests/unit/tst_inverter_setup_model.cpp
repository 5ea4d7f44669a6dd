// The inverter setup model over a real root scope, talking to a recording
// server on 127.0.0.1: discovery loads, the save's exact body, its failure
// texts, single presses, and pages closed while they wait.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "fixed_session.h"
#include "scripted_feeds.h"
#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/toast_center.h"
#include "features/inverter_setup/inverter_setup_model.h"
#include "recording_server.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <memory>

// Drives a real InverterSetupModel and checks three results together: the requests that reach the
// server, the state the view reports, and the router's stack. init() gives each test run a new
// server and a new scope. The answers live in m_discovery, m_save and m_summary, which are read
// when a request arrives or the feed runs, so a test can change them halfway and the next request
// sees the change. Most tests select a hub or set a route hub, deliver a summary so that Save
// opens, then either await the model's task or start it and poll.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// A signed-in account that is there at once.
QJsonObject objectOf(const QByteArray &json)
{
    // Text that does not parse gives an empty object, not an error, so a typing slip in a fixture
    // shows up later as missing fields.
    return QJsonDocument::fromJson(json).object();
}

const QByteArray kStoredProfile = R"({"last_seen_ts": "2026-12-16T01:00:00Z", "profile": {
    "connector_type": "Bluetooth \u0028Universal\u0029",
    "connector_config": {"source_connector_type": "sma", "source_discovery_status": "lan_candidate_selected",
                         "selected_source_id": "sma-1", "endpoint": "https:\/\/relay.example/h1",
                         "beneficiary_wallet": "0x1111111111111111111111111111111111111111"}}})";

// The blanks around fr-1 and the second wallet are there on purpose: the save must trim the id and
// must keep the stored 0x1111... wallet instead of this 0x2222... one.
const QByteArray kDocument = R"({"status": "candidates_found", "hub": {"runtime_ready_for_lan_scan": true},
    "discovered_sources": [{"source_type": "fronius", "display_name": "Fronius Symo", "source_id": " fr-1 ",
                            "connector_config": {"host": "192.168.1.40",
                                                 "beneficiary_wallet": "0x2222222222222222222222222222222222222222"}}]})";

// Matches only the end of the path, because the hub id in the middle differs between tests and may
// hold percent escapes.
bool isDiscovery(const RecordedRequest &r) { return r.path.endsWith("/source-discovery"); }
bool isSave(const RecordedRequest &r) { return r.path.endsWith("/assigned-beneficiary"); }

} // namespace

// Qt Test runs the private slots, with init() before and cleanup() after each test function and
// each data row. Slots whose names end in _data only supply rows for the test of the same name.
class TestInverterSetupModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    // Declared after the server, so it is also destroyed before it if cleanup() has not already
    // done so.
    std::unique_ptr<RootScope> m_scope;
    // The server's handler returns the current value at each request, so assigning here changes
    // the next answer without setting a new handler.
    ScriptedResponse m_discovery;
    ScriptedResponse m_save;
    std::optional<DeviceSummary> m_summary; // none: the feed never answers
    // Gets one entry for each feed run, holding the hub seen by that run. A growing size is how a
    // test notices that the feed was restarted.
    QStringList m_feedRuns;

    // Takes a plain function pointer such as isSave and returns copies, so a result stays usable
    // while the server records more requests.
    QList<RecordedRequest> requests(bool (*kind)(const RecordedRequest &)) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_server->requests()) {
            if (kind(r))
                out << r;
        }
        return out;
    }
    SelectedDeviceController *selection() { return (*m_scope)->controller(selectedDeviceProvider); }
    // Sets the summary before invalidating the provider, so the run that follows finds it. In the
    // other order a run could still see the old value and send nothing.
    void deliverSummary(const QByteArray &json)
    {
        m_summary = DeviceSummary::fromJson(objectOf(json));
        (*m_scope)->invalidate(dashboardSummaryProvider);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<RecordingServer>();
        m_discovery = ScriptedResponse::json(200, objectOf(kDocument));
        // A save counts as good only when the answer is a JSON object; the "not an object" row of
        // saveFailure swaps this for an array.
        m_save = ScriptedResponse::json(200, QJsonObject{{"beneficiary_wallet", "0x1"}});
        m_summary.reset();
        m_feedRuns.clear();
        // Tells requests apart by path. Anything that is neither discovery nor save gets a 404, so
        // a wrong path cannot pass for a good answer.
        m_server->setHandler([this](const RecordedRequest &r) {
            return isDiscovery(r) ? m_discovery : isSave(r) ? m_save : ScriptedResponse::json(404, QJsonObject());
        });
        // Needs the server's base URL, so the server must exist first. The overrides follow at
        // once, before a test reads either provider.
        m_scope = std::make_unique<RootScope>(AppEnv{m_server->baseUrl(), "app-key"});
        (*m_scope)->overrideWithFactory(authControllerProvider, [](Ref &) {
            return std::make_unique<FixedSession>(
                QStringLiteral("tok-1"), AppUser{"demo@kelvora.example", QString("KV-HUB-0001"), {"KV-HUB-0001"}});
        });
        (*m_scope)->overrideWithFactory(
            dashboardSummaryProvider,
            [this](Ref ref, Emitter<std::optional<DeviceSummary>> out) -> QCoro::Task<void> {
                const QString hub = ref.watch(selectedDeviceProvider);
                m_feedRuns << hub;
                // Three outcomes: no hub sends an empty summary, a hub with m_summary set sends
                // that summary, and a hub without one sends nothing at all. The last case is the
                // waiting state that keeps Save off in saveWaitsForTheSummary.
                if (hub.isEmpty())
                    sendSummary(ref, out, std::nullopt);
                else if (m_summary)
                    sendSummary(ref, out, m_summary);
                co_return;
            });
        // The router is reached through a free function and not through m_scope, so its stack is
        // set here for each run. Tests that expect no navigation compare against exactly these two
        // pages.
        rootAppRouter()->go("/devices");
        rootAppRouter()->push("/inverter-setup");
    }
    void cleanup()
    {
        // The scope goes first because it was built on the server's URL; nothing in it should
        // outlive the server it talks to.
        m_scope.reset();
        m_server.reset();
    }

    // Before the selected hub's summary has been seen, Save would wipe its
    // stored profile: it stays off. Once seen, the body keeps the stored
    // config and, with nothing chosen, its status and source id.
    void saveWaitsForTheSummary()
    {
        selection()->setDevice("KV-HUB-0001");
        InverterSetupModel model;
        QVERIFY(!model.view().canSave);
        QVERIFY(!model.view().saveHint.isEmpty());
        // Calls the save directly, past the disabled button. The model itself must refuse, so no
        // request may reach the server.
        awaitTask(model.saveSelection());
        QVERIFY(requests(isSave).isEmpty());

        deliverSummary(kStoredProfile);
        // The summary reaches the model through the feed, not through a direct call, so this polls
        // instead of checking once.
        QTRY_VERIFY(model.view().canSave);
        QVERIFY(model.view().saveHint.isEmpty());
        QCOMPARE(model.view().currentSource, QString("SMA"));
        // Taken after the summary has arrived, so that only a run caused by the save can raise the
        // count.
        const int runsBefore = m_feedRuns.size();
        awaitTask(model.saveSelection());

        QCOMPARE(requests(isSave).size(), 1);
        const RecordedRequest sent = requests(isSave).first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/v1/app/devices/KV-HUB-0001/assigned-beneficiary"));
        // Compares whole objects: an extra or missing key fails, while key order does not matter.
        // The stored connector_type appears again as hub_transport, source_detection_transport is
        // added, and the endpoint and wallet come through unchanged.
        QCOMPARE(sent.jsonBody(),
                 objectOf(R"({"connector_type": "Bluetooth \u0028Universal\u0029", "connector_config": {
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "sma",
            "source_discovery_status": "lan_candidate_selected", "selected_source_id": "sma-1",
            "source_detection_transport": "desktop_lan_setup", "endpoint": "https:\/\/relay.example/h1",
            "beneficiary_wallet": "0x1111111111111111111111111111111111111111"}})"));
        QCOMPARE(model.view().statusMessage, QString("Inverter LAN source saved."));
        QVERIFY(model.view().statusOk);
        QVERIFY(m_feedRuns.size() > runsBefore); // restarted at once
        // Checked without polling, so the awaited task must not end before the move to /home has
        // happened.
        QCOMPARE(rootAppRouter()->stack(), QStringList{"/home"});
        QVERIFY(!model.view().saving);
    }

    // A discovered choice: its config describes the source, its wallet is
    // dropped, and its trimmed id is saved.
    void saveDiscoveredChoice()
    {
        selection()->setDevice("KV-HUB-0001");
        deliverSummary(kStoredProfile);
        InverterSetupModel model;
        awaitTask(model.loadDiscovery());
        QCOMPARE(model.discovered()->rows().size(), 1);
        model.chooseDiscovered(0);
        QVERIFY(model.discovered()->rows().at(0).selected);
        QCOMPARE(model.view().currentSource, QString("Fronius"));
        awaitTask(model.saveSelection());
        // The result is a merge: host comes from the discovered source, endpoint and wallet from
        // the stored profile, and " fr-1 " has become "fr-1". The stored sma type and sma-1 id are
        // replaced.
        QCOMPARE(requests(isSave).last().jsonBody().value("connector_config").toObject(), objectOf(R"({
            "hub_transport": "Bluetooth \u0028Universal\u0029", "source_connector_type": "fronius",
            "source_discovery_status": "lan_candidate_selected", "selected_source_id": "fr-1",
            "source_detection_transport": "desktop_lan_setup", "endpoint": "https:\/\/relay.example/h1",
            "host": "192.168.1.40", "beneficiary_wallet": "0x1111111111111111111111111111111111111111"})"));
    }

    void saveFailure_data()
    {
        // A column of this type works because ScriptedResponse is declared as a metatype at the
        // top.
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("toast");
        QTest::newRow("503") << ScriptedResponse::json(503, QJsonObject{{"detail", "down"}})
                             << "Save failed: The service could not do this right now. Try again shortly.";
        // Status 200 alone is not success: the body [1] is valid JSON but not an object, so it
        // takes the failure path with its own toast text.
        QTest::newRow("not an object") << ScriptedResponse::json(200, QJsonArray{1})
                                       << "Save failed: The service sent an answer the console could not read.";
    }
    void saveFailure()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, toast);
        m_save = response;
        selection()->setDevice("KV-HUB-0001");
        // An empty summary is enough: Save waits for a summary to be seen, not for a stored
        // profile inside it.
        deliverSummary("{}");
        InverterSetupModel model;
        QTRY_VERIFY(model.view().canSave);
        model.chooseManual(4);
        // The spy records only signals sent after it is made, so it has to exist before the save
        // starts.
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        awaitTask(model.saveSelection());
        QCOMPARE(model.view().statusMessage, QString("Could not save inverter LAN selection right now."));
        QVERIFY(!model.view().statusOk);
        QCOMPARE(toasts.size(), 1);
        // Only the start is compared, which lets a toast carry more text. On failure the full
        // toast is printed.
        QVERIFY2(toasts.first().first().toString().startsWith(toast), qPrintable(toasts.first().first().toString()));
        // The choice stays and Save is on again.
        QVERIFY(model.manual()->rows().at(4).selected);
        QVERIFY(model.view().canSave);
        QCOMPARE(model.view().saveLabel, QString("Save inverter selection"));
        QCOMPARE(rootAppRouter()->stack(), (QStringList{"/devices", "/inverter-setup"}));
    }

    void secondPressIgnored()
    {
        // Holds the first save open for 400 ms, so the later presses surely fall inside it.
        m_save = m_save.after(400);
        selection()->setDevice("KV-HUB-0001");
        deliverSummary("{}");
        InverterSetupModel model;
        QTRY_VERIFY(model.view().canSave);
        model.save();
        // save() is not awaited, so the saving state must already be set when the call returns.
        // That is what blocks the next two presses.
        QCOMPARE(model.view().saveLabel, QString("Saving..."));
        QVERIFY(!model.view().canSave);
        model.save();
        model.saveFromKeyboard(false);
        QTRY_COMPARE(model.view().statusMessage, QString("Inverter LAN source saved."));
        QTRY_COMPARE(rootAppRouter()->stack(), QStringList{"/home"});
        // Counted only after the first save has finished and gone home, so a request sent by an
        // extra press would be included.
        QCOMPARE(requests(isSave).size(), 1);
    }

    void noHub()
    {
        InverterSetupModel model;
        awaitTask(model.loadDiscovery());
        awaitTask(model.saveSelection());
        // Looks at all requests, not just one kind: without a hub both calls must end before the
        // network.
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(model.view().statusMessage, QString("No hub is selected yet."));
        QVERIFY(!model.view().statusOk);
        QCOMPARE(model.view().discoveryLine, QString("Discovery status: manual_input_required"));
        QCOMPARE(model.manual()->rows().size(), 6);
    }

    // With no hub selected the route's hub is used; the save selects it.
    // A selected hub wins over the route's.
    void routeHub_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QByteArray>("path");
        // The route id "  KV HUB/3 " is trimmed and then encoded as one path segment: the blank
        // becomes %20 and the slash %2F, so it cannot split the path.
        QTest::newRow("route only") << "" << QByteArray("/v1/app/devices/KV%20HUB%2F3/");
        QTest::newRow("selected wins") << "KV-HUB-0001" << QByteArray("/v1/app/devices/KV-HUB-0001/");
    }
    void routeHub()
    {
        QFETCH(QString, selected);
        QFETCH(QByteArray, path);
        if (!selected.isEmpty())
            selection()->setDevice(selected);
        deliverSummary("{}");
        InverterSetupModel model;
        model.setRouteDeviceId("  KV HUB/3 ");
        awaitTask(model.loadDiscovery());
        QCOMPARE(requests(isDiscovery).size(), 1);
        QCOMPARE(requests(isDiscovery).first().path, path + "source-discovery");
        QTRY_VERIFY(model.view().canSave);
        awaitTask(model.saveSelection());
        QCOMPARE(requests(isSave).first().path, path + "assigned-beneficiary");
        // The selection holds the trimmed but unencoded id; the percent escapes belong to the URL
        // only.
        QCOMPARE(read(selectedDeviceIdProvider), std::optional<QString>(selected.isEmpty() ? "KV HUB/3" : selected));
    }

    // One load at a time; a failed refresh keeps what was found under the error.
    void discoveryLoads()
    {
        selection()->setDevice("KV-HUB-0001");
        InverterSetupModel model;
        m_discovery = m_discovery.after(300);
        model.refresh();
        QVERIFY(model.view().loading);
        QCOMPARE(model.view().discoveryLine, QString("Checking..."));
        model.refresh();
        model.refreshFromKeyboard(false);
        QTRY_VERIFY(!model.view().loading);
        QCOMPARE(requests(isDiscovery).size(), 1);
        QCOMPARE(model.discovered()->rows().size(), 1);

        // A new answer for the next load only. The earlier document stays in the model, which is
        // why the row and the status line below are unchanged.
        m_discovery = ScriptedResponse::json(500, QJsonObject());
        awaitTask(model.loadDiscovery());
        QCOMPARE(model.view().loadError,
                 QString("ApiError [bad response]: The server responded with status code 500."));
        QCOMPARE(model.discovered()->rows().size(), 1);
        QCOMPARE(model.view().discoveryLine, QString("Discovery status: candidates_found"));
    }

    // A page closed while it waits changes nothing when the answer comes.
    void closedWhileLoading()
    {
        selection()->setDevice("KV-HUB-0001");
        m_discovery = m_discovery.after(200);
        auto model = std::make_unique<InverterSetupModel>();
        model->refresh();
        // Destroys the model while its request is still open, so the code that resumes later must
        // not touch it.
        model.reset();
        QTRY_COMPARE(m_server->pendingAnswers(), 0);
        QTest::qWait(50);
        QCOMPARE(rootAppRouter()->stack(), (QStringList{"/devices", "/inverter-setup"}));
    }

    // Closed while saving: the hub is still chosen and its feed restarted,
    // but the closed page does not navigate.
    void closedWhileSaving()
    {
        m_save = m_save.after(200);
        deliverSummary("{}");
        auto model = std::make_unique<InverterSetupModel>();
        model->setRouteDeviceId("KV-HUB-0002");
        model->save();
        QVERIFY(model->view().saving);
        model.reset();
        // The model is already gone here, so selecting the hub after a good save must not depend
        // on the page being alive.
        QTRY_COMPARE(read(selectedDeviceIdProvider), std::optional<QString>("KV-HUB-0002"));
        // Waits 100 ms longer than the delay before going home, so a late navigation would show in
        // the stack.
        QTest::qWait(InverterSetupModel::kHomeDelayMs + 100);
        QCOMPARE(rootAppRouter()->stack(), (QStringList{"/devices", "/inverter-setup"}));
    }

    // While the hub scans, the page looks again by itself until it is done.
    void scanningRechecks()
    {
        selection()->setDevice("KV-HUB-0001");
        m_discovery = ScriptedResponse::json(200, objectOf(R"({"status": "scanning", "hub": {"scanning": true}})"));
        InverterSetupModel model;
        model.setScanRecheckMs(100);
        model.refresh();
        QTRY_VERIFY(model.view().scanning);
        // The test calls refresh() once, so a second request can only come from the model's own
        // recheck.
        QTRY_VERIFY(requests(isDiscovery).size() >= 2);
        m_discovery = ScriptedResponse::json(200, objectOf(kDocument));
        QTRY_VERIFY(!model.view().scanning);
        const int after = requests(isDiscovery).size();
        // 400 ms is four recheck intervals of 100 ms, long enough for a timer that was still
        // running to send another request.
        QTest::qWait(400);
        QCOMPARE(requests(isDiscovery).size(), after);
        QCOMPARE(model.discovered()->rows().size(), 1);
    }

    // Up and Down walk the options, discovered ones first, and stop at the ends.
    void arrowsChoose()
    {
        selection()->setDevice("KV-HUB-0001");
        InverterSetupModel model;
        awaitTask(model.loadDiscovery());
        // Nothing chosen: the fronius family row is marked.
        model.moveChoice(1);
        // The order is one discovered row, then six families. With nothing chosen the walk starts
        // at the fronius family, position 1, so one step down lands on solaredge at position 2.
        QCOMPARE(model.state().choice.sourceType, std::optional<QString>("solaredge"));
        model.moveChoice(-1);
        model.moveChoice(-1);
        // Two steps up go from position 2 over the fronius family to the discovered row at 0. One
        // more step up stays there instead of wrapping round.
        QCOMPARE(model.state().choice.sourceId, std::optional<QString>("fr-1"));
        QVERIFY(model.discovered()->rows().at(0).selected);
        model.moveChoice(-1);
        QCOMPARE(model.state().choice.sourceId, std::optional<QString>("fr-1"));
        // Seven options need six steps from first to last, so ten steps also prove that the walk
        // stops at the bottom.
        for (int i = 0; i < 10; ++i)
            model.moveChoice(1);
        QCOMPARE(model.state().choice.sourceType, std::optional<QString>("modbus_tcp"));
    }

private:
    template<class T>
    T read(const Provider<T> &cell) { return (*m_scope)->read(cell); }
};

// Creates an application object, since the sockets, delays and polling in these tests need an
// event loop.
QTEST_MAIN(TestInverterSetupModel)
#include "tst_inverter_setup_model.moc"
