/*
 * Drives the model of the devices page against a fixed session and a scripted feed, and checks
 * what the page shows, how its rows change and where its actions lead. The script, the account and
 * the selection are set up before each test; creating a model then starts the first run of the
 * feed. A test changes the script between runs and restarts the feed by invalidating it or by
 * choosing a hub. The scripted body never waits, so many effects are checked at once, while
 * failure and disposal are polled for.
 */
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "fixed_session.h"
#include "scripted_feeds.h"
#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "features/devices/devices_model.h"
#include "support/test_scope.h"

#include <memory>
#include <stdexcept>

namespace {

// A hub row's role as QML reads it: by the role's name.
QVariant rowRole(DevicesModel &model, int row, const QByteArray &name)
{
    QAbstractItemModel *rows = model.rows();
    return rows->data(rows->index(row, 0), rows->roleNames().key(name, -1));
}

// What the next run of the scripted summary feed does.
enum class Step { Send, Fail, Hang };

// A signed-in account that is there at once.
QString isoMinutesAgo(int minutes)
{
    // Cutting the text to whole seconds can only make it look older, by less than a second, so an
    // age of 2 minutes still reads "2 mins ago" until 180 s have passed.
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes).toString(Qt::ISODate);
}

} // namespace

// The model over a real root scope: the session is fixed, the summary feed
// is scripted (each run names the hub it ran for, restarts when the selected
// hub changes as the real feed does, then sends, fails or never answers).
class TestDevicesModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<Scope> m_scope;
    // Read when a run starts, so a change affects the next run and not the one already made.
    Step m_step = Step::Send;
    QStringList m_runs; // the hub of each run of the feed
    QHash<QString, DeviceSummary> m_summaries;
    AppUser m_user;

    SelectedDeviceController *selection() { return m_scope->controller(selectedDeviceProvider); }

    // The overrides go in before the scope becomes the root, so a model created afterwards finds
    // the scripted providers and not the real ones. setRoot() is given a bare pointer; m_scope
    // keeps the ownership.
    void makeScope()
    {
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider, AppEnv{"http://127.0.0.1:9", "app-key"});
        m_scope->overrideWithFactory(authControllerProvider, [this](Ref &) {
            return std::make_unique<FixedSession>(QStringLiteral("token"), m_user);
        });
        // The final co_return makes this lambda a coroutine, so the exception below ends up in the
        // returned task rather than in the caller. A QCoro task starts at once and there is no
        // co_await in this one, so its body is finished when the call returns; that is why tests
        // can count m_runs right after an action.
        m_scope->overrideWithFactory(
            dashboardSummaryProvider,
            [this](Ref ref, Emitter<std::optional<DeviceSummary>> out) -> QCoro::Task<void> {
                // Watching, rather than just reading, ties the feed to the selection: a new hub
                // starts a new run.
                const QString hub = ref.watch(selectedDeviceProvider);
                m_runs << hub;
                if (m_step == Step::Fail)
                    throw std::runtime_error("ApiError [bad response]: 403");
                // Hang matches neither branch: the run ends without sending anything, and the page
                // is left with whatever it had.
                if (m_step == Step::Send)
                    sendSummary(ref, out, m_summaries.value(hub));
                co_return;
            });
        Scope::setRoot(m_scope.get());
    }

private slots:
    // The account and the summaries are in place before the scope is built, and KV-HUB-0001 is
    // selected before a model exists. The first run is therefore for that hub, and a fresh model
    // leaves one entry in m_runs.
    void init()
    {
        m_step = Step::Send;
        m_runs.clear();
        DeviceSummary live;
        live.deviceStatus = "active";
        live.lastSeenTs = isoMinutesAgo(2);
        live.consent = QJsonObject{{"allowed", true}};
        DeviceSummary asleep;
        asleep.deviceStatus = "offline";
        asleep.lastSeenTs = isoMinutesAgo(120);
        asleep.consent = QJsonObject{{"allowed", false}};
        m_summaries = {{"KV-HUB-0001", live}, {"KV-HUB-0002", asleep}};
        // The padded id and the empty entry must not turn into rows of their own: the list is
        // expected to have two.
        m_user = AppUser{"demo@kelvora.example", QString(" KV-HUB-0001 "), {"KV-HUB-0001", "KV-HUB-0002", ""}};
        makeScope();
        selection()->setDevice("KV-HUB-0001");
        rootAppRouter()->go("/devices");
    }
    void cleanup()
    {
        // The root is a bare pointer, so it is cleared before the scope it points to is destroyed.
        Scope::setRoot(nullptr);
        m_scope.reset();
        settleAfterTeardown();
    }

    void listsTheAccountWithTheSelectedHubLive()
    {
        DevicesModel model;
        QVERIFY(model.view().hasSelection);
        QCOMPARE(model.view().selectedId, QString("KV-HUB-0001"));
        QCOMPARE(model.view().statusText, QString("LIVE"));
        QCOMPARE(model.view().lastSeenText, QString("Last seen: 2 mins ago"));
        QCOMPARE(model.view().consentValue, QString("Granted"));
        QAbstractItemModel *rows = model.rows();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rowRole(model, 0, "selected").toBool(), true);
        QCOMPARE(rowRole(model, 0, "statusText").toString(), QString("LIVE"));
        // The script holds a summary for this hub as well, but the feed runs for the selected hub
        // only, so the row must not claim to know its state.
        QCOMPARE(rowRole(model, 1, "shownId").toString(), QString("KV-HUB-0002"));
        QCOMPARE(rowRole(model, 1, "hintText").toString(), QString("Tap to select"));
        QCOMPARE(rowRole(model, 1, "statusText").toString(), QString("Status unknown until selected"));
    }

    // A loading or failed summary shows the hub offline with "—"; after a
    // summary the failure keeps it, as last known, never as live.
    void loadingOrFailedIsOffline_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("afterData");
        QTest::newRow("first load") << int(Step::Hang) << false;
        QTest::newRow("failed") << int(Step::Fail) << false;
        QTest::newRow("failed after data") << int(Step::Fail) << true;
    }
    void loadingOrFailedIsOffline()
    {
        QFETCH(int, step);
        QFETCH(bool, afterData);
        // Without earlier data the step has to be set before the model starts the first run. With
        // it, the first run must succeed and only the second one fails.
        if (!afterData)
            m_step = Step(step);
        DevicesModel model;
        if (afterData) {
            QCOMPARE(model.view().statusText, QString("LIVE"));
            m_step = Step(step);
            m_scope->invalidate(dashboardSummaryProvider);
        }
        QCOMPARE(model.view().selectedId, QString("KV-HUB-0001"));
        // The failure may reach the page through the event loop, so this check is repeated until
        // it holds or times out.
        QTRY_COMPARE(model.view().statusText, QString("Offline"));
        QVERIFY(!model.view().online);
        if (afterData) {
            QVERIFY(model.view().lastSeenText != QString("Last seen: —"));
            QVERIFY2(model.view().noticeText.startsWith("Last known figures from "),
                     qPrintable(model.view().noticeText));
            return;
        }
        QCOMPARE(model.view().lastSeenText, QString("Last seen: —"));
        QCOMPARE(model.view().consentValue, QString("—"));
        QCOMPARE(rowRole(model, 0, "consentText").toString(),
                 QString("Consent: —"));
    }

    // Typing patches the rows in place: removals and inserts for the count,
    // nothing at all for a search that keeps them.
    void searchPatchesTheRows()
    {
        DevicesModel model;
        QAbstractItemModel *rows = model.rows();
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

        model.search(" hub ");
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(removed.count() + inserted.count() + changed.count(), 0);

        model.search("0002");
        QCOMPARE(rows->rowCount(), 1);
        // Two rows become one by dropping the last and rewriting row 0, hence one removal and one
        // change. Removing row 0 itself would need no change at all.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 1); // row 0 is now the other hub
        QCOMPARE(rowRole(model, 0, "shownId").toString(), QString("KV-HUB-0002"));
        QVERIFY(model.view().hasSelection); // the card stays

        model.search("x");
        QCOMPARE(rows->rowCount(), 0);
        model.search("");
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);
    }

    // A poll that brings what is shown announces nothing.
    void equalPollAnnouncesNothing()
    {
        DevicesModel model;
        QSignalSpy view(&model, &DevicesModel::viewChanged);
        QSignalSpy changed(model.rows(), &QAbstractItemModel::dataChanged);
        m_scope->invalidate(dashboardSummaryProvider);
        // One run came from creating the model and one from the invalidation, which proves that
        // the poll took place before its silence is checked.
        QCOMPARE(m_runs.size(), 2);
        QCOMPARE(view.count(), 0);
        QCOMPARE(changed.count(), 0);

        m_summaries["KV-HUB-0001"].consent = QJsonObject{{"allowed", false}};
        m_scope->invalidate(dashboardSummaryProvider);
        QCOMPARE(view.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.view().consentValue, QString("Denied"));
    }

    // Choosing another hub: selected and persisted, one feed run for it,
    // home; the page never shows the previous hub's state under the new id.
    void chooseAnotherHub()
    {
        DevicesModel model;
        // Set after the first summary has arrived: the run for the new hub then sends nothing, and
        // the state between the two hubs stays in view.
        m_step = Step::Hang;
        QList<devices::DevicesView> shown;
        connect(&model, &DevicesModel::viewChanged, this, [&] { shown << model.view(); });

        model.choose(1);
        QCOMPARE(m_scope->read(selectedDeviceProvider), QString("KV-HUB-0002"));
        QCOMPARE(m_runs, (QStringList{"KV-HUB-0001", "KV-HUB-0002"}));
        QCOMPARE(rootAppRouter()->stack(), QStringList{"/home"});
        QVERIFY(!shown.isEmpty());
        for (const devices::DevicesView &view : shown) {
            if (view.selectedId != "KV-HUB-0002")
                continue;
            QCOMPARE(view.statusText, QString("Offline"));
            QCOMPARE(view.lastSeenText, QString("Last seen: —"));
            QCOMPARE(view.consentValue, QString("—"));
        }
        // A second tap while the page leaves does nothing.
        model.choose(0);
        QCOMPARE(m_scope->read(selectedDeviceProvider), QString("KV-HUB-0002"));
        QCOMPARE(m_runs.size(), 2);
    }

    // Choosing the hub already selected still restarts the feed, once, and
    // keeps its summary meanwhile.
    void chooseTheSelectedHub()
    {
        DevicesModel model;
        m_step = Step::Hang;
        // The selection keeps its value here, so watching it would not restart the feed; the
        // second entry shows that choosing does so by itself. That run sends nothing, so LIVE can
        // only come from the first summary.
        model.choose(0);
        QCOMPARE(m_runs, (QStringList{"KV-HUB-0001", "KV-HUB-0001"}));
        QCOMPARE(model.view().statusText, QString("LIVE"));
        QCOMPARE(rootAppRouter()->stack(), QStringList{"/home"});
    }

    void chooseOutOfRangeDoesNothing()
    {
        DevicesModel model;
        model.choose(2);
        model.choose(-1);
        QCOMPARE(m_runs.size(), 1);
        QCOMPARE(rootAppRouter()->location(), QString("/devices"));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("hub card") << "openDevicePicker" << "/device-picker";
        QTest::newRow("consent row") << "openConsent" << "/consent-privacy";
        QTest::newRow("pair new hub") << "pairNewHub" << "/connector-setup";
        QTest::newRow("guided onboarding") << "openOnboarding" << "/onboarding";
        QTest::newRow("find inverter") << "findInverter" << "/inverter-setup?device_id=KV-HUB-0001";
    }
    void navigation()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        // A second page is put on the stack first, so that a go, which leaves one path, can be
        // told from a push, which would leave three.
        rootAppRouter()->push("/control");
        DevicesModel model;
        QVERIFY(QMetaObject::invokeMethod(&model, action.toLatin1().constData()));
        QCOMPARE(rootAppRouter()->stack(), QStringList{path}); // a go, not a push
    }

    // The hub id reaches the setup screen's argument intact, whatever it holds.
    void findInverterCarriesTheId_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::newRow("blank and slash") << "KV HUB/3";
        // Unescaped, this would split into a second device_id parameter. Likewise the hash below
        // would start a fragment, and "hub%202" would be decoded to "hub 2".
        QTest::newRow("ampersand and equals") << "a&device_id=b";
        QTest::newRow("hash") << "hub#2";
        QTest::newRow("plus") << "hub+2";
        QTest::newRow("percent") << "hub%202";
        QTest::newRow("question mark") << "hub?x=1";
        QTest::newRow("non-ASCII") << "Hütte-1";
    }
    void findInverterCarriesTheId()
    {
        QFETCH(QString, hub);
        selection()->setDevice(hub);
        DevicesModel model;
        model.findInverter();
        const QString location = rootAppRouter()->location();
        QVERIFY2(location.startsWith("/inverter-setup?device_id="), qPrintable(location));
        const QVariantMap route = rootAppRouter()->routeFor(location);
        QCOMPARE(route.value("path").toString(), QString("/inverter-setup"));
        QCOMPARE(route.value("arguments").toMap().value("deviceId").toString(), hub);
    }

    void noHubSelected()
    {
        m_user = AppUser{};
        // This replaces the scope made in init(), and no setDevice() follows, so nothing is
        // selected in it.
        makeScope(); // an account without hubs
        DevicesModel model;
        QVERIFY(!model.view().hasSelection);
        QCOMPARE(model.rows()->rowCount(), 0);
        model.findInverter();
        QVERIFY(!rootAppRouter()->location().startsWith("/inverter-setup"));
    }

    void closingStopsTheFeed()
    {
        auto model = std::make_unique<DevicesModel>();
        QVERIFY(m_scope->contains(dashboardSummaryProvider));
        model.reset();
        // The provider may be let go some time after its last listener, so its absence is polled
        // for.
        QTRY_VERIFY(!m_scope->contains(dashboardSummaryProvider));
    }
};

QTEST_MAIN(TestDevicesModel)
#include "tst_devices_model.moc"
