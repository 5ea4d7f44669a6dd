/*
 * Drives the home page's model, and the chart beside it, through loading, failure, refresh and hub
 * changes. init() builds a root scope and replaces the two polling feeds by coroutines that look
 * at m_summaryStep and m_oracleStep each time they run, so a test sets the step first and then
 * causes a run by creating a model, refreshing or selecting a hub. The run counters tell which
 * feed restarted, and the model's view and cards tell what the user would see. A run sends its
 * summary at once, so most checks need no event loop; only the spinner's timer and the release of
 * the feeds do.
 */
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "scripted_feeds.h"
#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"
#include "features/home/energy_chart_model.h"
#include "features/home/home_model.h"
#include "test_scope.h"

#include <QAbstractItemModel>

#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

// What the next run of a scripted feed does.
enum class Step { Send, Fail, Hang };

// Worded like a real refusal, because the page picks its message by finding the 403 in the text.
const QString kForbidden = "ApiError [bad response]: The server responded with status code 403.";

// A card's role as QML reads it: by the role's name.
QVariant cardRole(HomeModel &model, int row, const QByteArray &name)
{
    QAbstractItemModel *cards = model.cards();
    // A name the model does not list becomes -1. Without that default, key() would return 0, which
    // is Qt::DisplayRole, and a misspelt role could read a real one.
    return cards->data(cards->index(row, 0), cards->roleNames().key(name, -1));
}

} // namespace

// The model over a real root scope whose two polling feeds are scripted:
// each run counts itself, restarts when the selected hub changes (as the
// real feeds do), and then sends, fails or never answers.
class TestHomeModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<RootScope> m_scope;
    // Read when a feed runs, so a change affects the next run and not one that has already ended.
    Step m_summaryStep = Step::Send;
    Step m_oracleStep = Step::Send;
    // Creating the model makes the first run, so a test's first refresh brings this to 2.
    int m_summaryRuns = 0;
    int m_oracleRuns = 0;
    DeviceSummary m_summary;
    RwaSummary m_oracle;

    // Both feeds watch the selected hub, so with a model alive this restarts both of them before
    // it returns.
    void select(const QString &hub) { (*m_scope)->controller(selectedDeviceProvider)->setDevice(hub); }

private slots:
    void init()
    {
        m_summaryStep = m_oracleStep = Step::Send;
        m_summaryRuns = m_oracleRuns = 0;
        m_summary = DeviceSummary{};
        m_summary.consent = QJsonObject{{"allowed", false}};
        m_summary.latest = QJsonObject{{"payload", QJsonObject{{"export_w", 1500}, {"ai_action", "sell"}}}};
        m_oracle = RwaSummary{};
        m_oracle.oracle = "0x1234567890abcdef";
        m_oracle.oracleReady = true;

        // HomeModel is created without being given a scope, so this one must exist, with both
        // feeds replaced, before a test makes its model.
        m_scope = std::make_unique<RootScope>(AppEnv{"http://127.0.0.1:9", "app-key"});
        (*m_scope)->overrideWithFactory(
            dashboardSummaryProvider,
            [this](Ref ref, Emitter<std::optional<DeviceSummary>> out) -> QCoro::Task<void> {
                // Watched before the outcome is chosen, so a run that fails or stays silent also
                // restarts when the hub changes.
                ref.watch(selectedDeviceProvider);
                ++m_summaryRuns;
                // An exception leaving the coroutine becomes the feed's error, which the model
                // turns into its error page.
                if (m_summaryStep == Step::Fail)
                    throw std::runtime_error(kForbidden.toStdString());
                if (m_summaryStep == Step::Send)
                    sendSummary(ref, out, m_summary);
                // Step::Hang passes both conditions and ends here with nothing sent, which the
                // model sees as a feed that has not answered yet.
                co_return;
            });
        (*m_scope)->overrideWithFactory(
            rwaSummaryProvider, [this](Ref ref, Emitter<std::optional<RwaSummary>> out) -> QCoro::Task<void> {
                ref.watch(selectedDeviceProvider);
                ++m_oracleRuns;
                if (m_oracleStep == Step::Fail)
                    throw std::runtime_error("ApiError [connection error]: refused");
                if (m_oracleStep == Step::Send)
                    sendOracle(ref, out, m_oracle);
                co_return;
            });
        // No model watches the feeds yet, so this selection starts no run and the counters are
        // still 0 when a test begins.
        select("hub-7");
    }
    // Runs after each test, when its local models are already gone, so no model outlives the scope
    // it uses.
    void cleanup() { m_scope.reset(); }

    void showsTheFeeds()
    {
        HomeModel model;
        QCOMPARE(model.view().page, LoadState::Data);
        QCOMPARE(model.view().deviceText, QString("Device: hub-7"));
        QCOMPARE(model.view().consentValue, QString("Denied"));
        QCOMPARE(model.view().consentIcon, QString("cancel_circle"));
        QVERIFY(!model.view().consentGlow);
        QCOMPARE(model.cards()->rowCount(), 4);
        // The export comes with its sign, so feeding in and drawing power can be told apart at a
        // glance.
        QCOMPARE(cardRole(model, 0, "value").toString(), QString("+1500 W"));
        QCOMPARE(cardRole(model, 1, "footer").toString(), QString("Confirm"));
        QCOMPARE(cardRole(model, 3, "value").toString(), QString("Sell Excess Power"));
        QCOMPARE(cardRole(model, 3, "compact").toBool(), true);
        // The long address is cut to its first six and last four characters.
        QCOMPARE(model.view().oracleStatusText, QString("0x1234...cdef   Ready"));
    }

    void firstLoadShowsLoading()
    {
        // Set before the model is made, as its constructor already starts the feed.
        m_summaryStep = Step::Hang;
        HomeModel model;
        QCOMPARE(model.view().page, LoadState::Loading);
        // The hub's name comes from the selection and not from the summary, so it shows while
        // nothing has loaded.
        QCOMPARE(model.view().deviceText, QString("Device: hub-7"));
        QCOMPARE(model.view().pillText, QString("Offline"));
    }

    void failureShowsItsMessage()
    {
        m_summaryStep = Step::Fail;
        HomeModel model;
        QCOMPARE(model.view().page, LoadState::Error);
        QCOMPARE(model.view().errorMessage,
                 QString("Live backend data is unavailable right now. The node can still be paired locally."));
    }

    // Pull-to-refresh restarts the summary feed alone and keeps the page as it was.
    void refreshKeepsTheData()
    {
        HomeModel model;
        QCOMPARE(m_summaryRuns, 1);
        QCOMPARE(m_oracleRuns, 1);
        // The second run stays silent, so the figures checked below can only be those of the
        // first.
        m_summaryStep = Step::Hang;
        model.refresh();
        QCOMPARE(m_summaryRuns, 2);
        QCOMPARE(model.view().page, LoadState::Data);
        QCOMPARE(cardRole(model, 0, "value").toString(), QString("+1500 W"));
        m_summary.latest = QJsonObject{{"payload", QJsonObject{{"export_w", -40}}}};
        m_summaryStep = Step::Send;
        model.refresh();
        QCOMPARE(cardRole(model, 0, "value").toString(), QString("-40 W"));
        // Still the one run from creating the model, after two refreshes.
        QCOMPARE(m_oracleRuns, 1);
    }

    void refreshKeepsTheError()
    {
        m_summaryStep = Step::Fail;
        HomeModel model;
        // The retry gives no answer, and the page must keep showing the error instead of falling
        // back to loading.
        m_summaryStep = Step::Hang;
        model.refresh();
        QCOMPARE(m_summaryRuns, 2);
        QCOMPARE(model.view().page, LoadState::Error);
        m_summaryStep = Step::Send;
        model.refresh();
        QCOMPARE(model.view().page, LoadState::Data);
    }

    // Another hub is a changed input: loading, not the old hub's figures.
    void hubChangeShowsLoading()
    {
        HomeModel model;
        QCOMPARE(model.view().page, LoadState::Data);
        // Both steps are set before select(), because the selection restarts the feeds at once.
        m_summaryStep = Step::Hang;
        m_oracleStep = Step::Fail;
        select("hub-8");
        QCOMPARE(model.view().page, LoadState::Loading);
        QCOMPARE(model.view().deviceText, QString("Device: hub-8"));
        QCOMPARE(m_oracleRuns, 2);
        // The new hub's summary comes; its oracle summary failed, and the
        // oracle card shows nothing of the hub before.
        m_summaryStep = Step::Send;
        // Refreshing reruns the summary alone, so the oracle feed stays failed while the page gets
        // its data.
        model.refresh();
        QCOMPARE(model.view().page, LoadState::Data);
        QCOMPARE(model.view().oracleStatusText, QString("Awaiting oracle link"));
    }

    void closingStopsTheFeeds()
    {
        auto model = std::make_unique<HomeModel>();
        QVERIFY((*m_scope)->contains(dashboardSummaryProvider));
        QVERIFY((*m_scope)->contains(rwaSummaryProvider));
        model.reset();
        // An unwatched feed is released later, from the event loop, so the check has to wait for
        // it; a plain QVERIFY would come too early.
        QTRY_VERIFY(!(*m_scope)->contains(dashboardSummaryProvider));
        QVERIFY(!(*m_scope)->contains(rwaSummaryProvider));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("device label and pill") << "openDevicePicker" << "/device-picker";
        QTest::newRow("consent card") << "openConsent" << "/consent-privacy";
        QTest::newRow("recommendations") << "openRecommendations" << "/ai-recommendations";
    }
    void navigation()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        // Two pages are put on the stack first. Had the action pushed its target, three entries
        // would remain and the comparison below would fail.
        rootAppRouter()->push("/home");
        rootAppRouter()->push("/control");
        HomeModel model;
        // Called by name, the way QML does it, so renaming a method without its callers fails
        // here.
        QVERIFY(QMetaObject::invokeMethod(&model, action.toLatin1().constData()));
        // A go: the stack holds the target alone.
        QCOMPARE(rootAppRouter()->stack(), QStringList{path});
    }

    void refreshSpinnerEndsAfter120ms()
    {
        HomeModel model;
        QSignalSpy spinner(&model, &HomeModel::refreshingChanged);
        m_summaryStep = Step::Hang; // the spinner does not wait for the new summary
        QElapsedTimer clock;
        clock.start();
        model.refresh();
        // The spinner is on as soon as refresh() returns.
        QVERIFY(model.refreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!model.refreshing(), 1000);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 114, qPrintable(QString::number(clock.elapsed())));
        // One change for on and one for off, with no flicker between them.
        QCOMPARE(spinner.count(), 2);
        QCOMPARE(model.view().page, LoadState::Data);
    }

    void laterRefreshKeepsTheSpinner()
    {
        HomeModel model;
        model.refresh();
        // 80 ms into the first spinner's 120. If that one's timer still ended it, it would go out
        // about 40 ms after the clock starts, well short of the 114 asked for below.
        QTest::qWait(80);
        QElapsedTimer clock;
        clock.start();
        model.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!model.refreshing(), 1000);
        QVERIFY2(clock.elapsed() >= 114, qPrintable(QString::number(clock.elapsed())));
    }

    // A key held down or pressed again mid-refresh restarts the feed once.
    void keyboardRefreshIgnoresARunningOne()
    {
        HomeModel model;
        m_summaryStep = Step::Hang;
        model.refreshFromKeyboard();
        model.refreshFromKeyboard();
        // One run from creating the model and one from the first key press. The second press came
        // while the spinner was on and was dropped, unlike a second call of refresh(), which
        // starts over.
        QCOMPARE(m_summaryRuns, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!model.refreshing(), 1000);
        // With the spinner gone, the key works again.
        model.refreshFromKeyboard();
        QCOMPARE(m_summaryRuns, 3);
    }

    // An equal summary changes nothing shown, so nothing is announced.
    void equalSummaryAnnouncesNothing()
    {
        HomeModel model;
        // The spies are attached after the first load, so they count only what the refreshes
        // cause.
        QSignalSpy view(&model, &HomeModel::viewChanged);
        QSignalSpy cards(model.cards(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model.cards(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.cards(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model.cards(), &QAbstractItemModel::modelReset);
        model.refresh();
        QCOMPARE(m_summaryRuns, 2);
        QCOMPARE(view.count(), 0);
        QCOMPARE(cards.count(), 0);
        m_summary.latest = QJsonObject{{"payload", QJsonObject{{"export_w", -40}, {"ai_action", "sell"}}}};
        QTest::qWait(150); // let the spinner of the first refresh end
        model.refresh();
        QVERIFY(view.count() >= 1);
        // Only the changed card announces itself; no card is made anew.
        QCOMPARE(cards.count(), 1);
        // The first two arguments of dataChanged are the corners of the changed range. Both in row
        // 0 means the export card alone, as the action is still "sell".
        QCOMPARE(cards.first().at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(cards.first().at(1).value<QModelIndex>().row(), 0);
        QCOMPARE(inserted.count() + removed.count() + reset.count(), 0);
    }

    // The chart follows the summary's traces: a legend toggle hides a
    // series, an equal summary announces nothing, CSV lands in the chosen
    // file, and a summary without traces keeps the day drawn so far.
    void chartFollowsTheTraces()
    {
        // Taken from the real clock, because the chart draws the current day.
        const QDateTime now = QDateTime::currentDateTime();
        const QJsonArray ts{now.addSecs(-600).toString(Qt::ISODate), now.toString(Qt::ISODate)};
        m_summary.traces = QJsonObject{{"export_w", QJsonObject{{"ts", ts}, {"values", QJsonArray{800, 1200}}}},
                                       {"battery_soc", QJsonObject{{"ts", ts}, {"values", QJsonArray{50, 51}}}}};
        EnergyChartModel chart;
        chart.setPlotSize(240, 100);
        QVERIFY(chart.view().hasTrace);
        QCOMPARE(chart.view().series.size(), 2);
        QCOMPARE(chart.view().series[0].toMap().value("label").toString(), QString("Export"));
        // The peak is 1200 W, and the axis ends at a round figure above it.
        QCOMPARE(chart.view().powerAxisText, QString("2000 W"));

        QSignalSpy changed(&chart, &EnergyChartModel::viewChanged);
        HomeModel home; // keeps the feed watched while it restarts
        home.refresh();
        // home.refresh() sent the same traces again, so the chart received them and stayed quiet.
        QCOMPARE(changed.count(), 0);
        chart.toggle("battery_soc");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(chart.view().series[1].toMap().value("shown").toBool(), false);

        QTemporaryDir dir;
        const QString file = dir.filePath("today.csv");
        chart.exportCsv(QUrl::fromLocalFile(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("time,export_w,pv_w,power_w,battery_soc\n"));

        m_summary.traces = QJsonObject{};
        home.refresh();
        QVERIFY(chart.view().hasTrace);
        // Still the one announcement from the legend toggle: empty traces neither clear the chart
        // nor make it announce a change.
        QCOMPARE(changed.count(), 1);
    }

    void closedMidRefreshDoesNothing()
    {
        // On the heap, so that it can be deleted while its 120 ms spinner is still running; the
        // wait of 200 ms outlasts that timer.
        auto *model = new HomeModel;
        model->refresh();
        delete model;
        QTest::qWait(200); // the pending step must not touch the deleted model
    }
};

QTEST_MAIN(TestHomeModel)
#include "tst_home_model.moc"
