#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/history_providers.h"
#include "app/providers/hub_feed.h"
#include "app/toast_center.h"
#include "core/storage/history_db.h"
#include "core/storage/history_store.h"
#include "core/storage/preferences_store.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "recording_server.h"
#include "task_helpers.h"
#include "test_support.h"

#include <cmath>
#include <functional>
#include <ctime>
#include <memory>

namespace {

const QString kHub = QStringLiteral("hub-1");
const QString kEmail = QStringLiteral("owner@kelvora.example");
constexpr qint64 kMinute = 60 * 1000;

qint64 todayAt(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

// Export, solar and consumption every 5 minutes over [fromMs, toMs): a
// midday hump of solar over a steady load.
HistorySeries simulated(qint64 fromMs, qint64 toMs)
{
    HistorySeries out;
    for (qint64 t = fromMs; t < toMs; t += 5 * kMinute) {
        const int minuteOfDay
            = int((t - QDateTime::fromMSecsSinceEpoch(t).date().startOfDay().toMSecsSinceEpoch()) / kMinute);
        const double pv = std::max(0.0, 4000 * std::sin((minuteOfDay - 360) / 720.0 * M_PI));
        const double load = 600;
        out["pv_w"].append({t, pv});
        out["power_w"].append({t, load});
        out["export_w"].append({t, std::max(0.0, pv - load)});
        out["import_w"].append({t, std::max(0.0, load - pv)});
    }
    return out;
}

} // namespace

// The history page and home's day chart in the real root view, over a real
// history file, with the summary feed polling a recording server. The zone
// is one where it is early afternoon, so "this morning" is always today.
class TestHistoryScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<QmlHarness> m_ui;
    std::unique_ptr<QSignalSpy> m_toasts;

    QString file() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    // Today holds only what this run polled: the live summary's 20 minutes,
    // a little more once a later poll's samples are in, none of the file's days.
    bool recordsOnlyThisRun() const
    {
        static const QRegularExpression form(QStringLiteral("^recorded (\\d+) min of 24 h$"));
        const QRegularExpressionMatch match = form.match(text(QStringLiteral("recordedText")));
        const int minutes = match.captured(1).toInt();
        const int sinceMidnight = QTime::currentTime().msecsSinceStartOfDay() / 60000;
        return match.hasMatch() && minutes >= std::min(19, sinceMidnight - 1) && minutes <= 30;
    }
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QString text(const QString &name) const { return QmlHarness::textOf(item(name)); }
    HistoryKey key() const { return {historyAccountOf(kEmail), kHub}; }

    // The live summary: the last 20 minutes at 10 s, 800 W of export; none
    // before today's midnight, so yesterday stays as the file has it.
    QJsonObject summaryJson() const
    {
        QJsonArray ts;
        QJsonArray values;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime midnight(QDate::currentDate(), QTime(0, 0), Qt::LocalTime);
        for (int i = 120; i >= 1; --i) {
            if (now.addSecs(-10 * i) < midnight)
                continue;
            ts.append(now.addSecs(-10 * i).toString(Qt::ISODate));
            values.append(800);
        }
        return QJsonObject{{"device_id", kHub},
                           {"device_status", "active"},
                           {"last_seen_ts", now.toString(Qt::ISODate)},
                           {"traces", QJsonObject{{"export_w", QJsonObject{{"ts", ts}, {"values", values}}}}}};
    }

    ScriptedResponse answer(const RecordedRequest &request)
    {
        if (request.path == "/v1/app/auth/me")
            return ScriptedResponse::json(200, QJsonObject{{"user", QJsonObject{{"id", 7}, {"email", kEmail},
                                                                               {"default_device_id", kHub},
                                                                               {"devices", QJsonArray{kHub}}}}});
        if (request.path.endsWith("/summary"))
            return ScriptedResponse::json(200, summaryJson());
        return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
    }

    // Writes what a console that ran earlier would have left in the file.
    void fill(const HistorySeries &samples)
    {
        HistoryDb db(file());
        QVERIFY(db.open(QDateTime::currentMSecsSinceEpoch()).state != HistoryDb::Opened::Unwritable);
        QVERIFY(db.record(key(), samples, QDateTime::currentMSecsSinceEpoch()));
    }

    // `first` runs before the page opens, with the console's store.
    bool openAt(const QString &path, const char *screenName, QSize size = QSize(1280, 800),
                const std::function<void(QmlHarness &, HistoryStore &)> &first = {})
    {
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        const std::shared_ptr<HistoryStore> store = openHistoryStore(file(), m_ui->scope().read(toastCenterProvider));
        if (first)
            first(*m_ui, *store);
        m_ui->scope().overrideWith(historyStoreProvider, store);
        m_toasts = std::make_unique<QSignalSpy>(ToastCenter::instance(), &ToastCenter::shown);
        awaitTask(testCredentialStore().set(QStringLiteral("token-1")));
        rootAppRouter()->go(path);
        if (!m_ui->loadRoot(size))
            return false;
        return QTest::qWaitFor([this, screenName] { return item(QString::fromLatin1(screenName)) != nullptr; }, 10000);
    }

    // The x of the first point of the first export line, in the plot's pixels.
    double firstExportX(const QString &plotName) const
    {
        QQuickItem *plot = item(plotName);
        if (!plot)
            return -1;
        for (const QVariant &entry : plot->property("series").toList()) {
            const QVariantMap map = entry.toMap();
            const QVariantList lines = map.value("lines").toList();
            if (map.value("key").toString() == "export_w" && !lines.isEmpty() && !lines.first().toList().isEmpty())
                return lines.first().toList().first().toPointF().x() / plot->width();
        }
        return -1;
    }

    void shoot(const QString &name, QSize size)
    {
        m_ui->resize(size);
        m_ui->saveScreenshot(QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        // A fixed-offset zone where it is about 13:00 now.
        const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
        const int east = ((13 - utcHour) % 24 + 24 + 11) % 24 - 11; // -11..12
        qputenv("TZ", QStringLiteral("KVT%1%2").arg(east <= 0 ? "+" : "-").arg(std::abs(east)).toLatin1());
        tzset();
    }

    void init()
    {
        QFile::remove(file());
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    void cleanup()
    {
        m_toasts.reset();
        m_ui.reset();
        m_server.reset();
        forgetSignIn();
    }

    // The morning a console recorded before it was closed is on home's
    // "Today" after the next start, with what the first run polled.
    void homeChartKeepsTheDayAcrossRestarts()
    {
        CHECKED(fill(simulated(todayAt(9, 0), todayAt(10, 0))));
        QVERIFY(openAt("/home", "homeScreen"));
        const double nine = 9.0 / 24;
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(firstExportX("chartLines") - nine) < 0.01,
                                  qPrintable(QString::number(firstExportX("chartLines"))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 5000);
        // The first run's polls reach the file before it closes.
        m_ui.reset();

        HistoryDb db(file());
        QVERIFY(db.open(QDateTime::currentMSecsSinceEpoch()).state == HistoryDb::Opened::Ready);
        const auto range = db.range(key(), todayAt(0, 0), todayAt(23, 59), QDateTime::currentMSecsSinceEpoch());
        QVERIFY(range);
        QVERIFY(range->series.value("export_w").size() >= 12 + 120);

        QVERIFY(openAt("/home", "homeScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(firstExportX("chartLines") - nine) < 0.01, 10000);
        QVERIFY(m_toasts->isEmpty());
    }

    // The first poll lands while the page's first read still waits behind
    // other work of the store: today shows that poll at once, not a poll
    // period later.
    void firstPollDuringTheFirstRead()
    {
        const auto busyStore = [this](QmlHarness &ui, HistoryStore &store) {
            // The next poll is a minute away: only a read after the first poll shows it.
            ui.scope().overrideWith(feedPausesProvider, FeedPauses{std::chrono::minutes(1), std::chrono::minutes(1)});
            // Another hub's long write: whatever is asked next waits for it.
            store.record(HistoryKey{key().account, QStringLiteral("hub-elsewhere")},
                         simulated(todayAt(0, 0) - 400 * 24 * 60 * kMinute, todayAt(0, 0)));
        };
        QVERIFY(openAt("/history", "historyScreen", QSize(1280, 800), busyStore));
        QTRY_VERIFY2_WITH_TIMEOUT(recordsOnlyThisRun(), qPrintable(text("recordedText")), 30000);
        const QList<RecordedRequest> &asked = m_server->requests();
        const auto summaries = std::count_if(asked.cbegin(), asked.cend(),
                                             [](const RecordedRequest &r) { return r.path.endsWith("/summary"); });
        QCOMPARE(summaries, 1);
    }

    // Day, week and month against a file with two weeks in it: the figures,
    // the recorded share, the bars, moving between periods and opening a
    // day from its bar.
    void views()
    {
        const qint64 start
            = QDateTime(QDate::currentDate().addDays(-14), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        CHECKED(fill(simulated(start, todayAt(0, 0))));
        QVERIFY(openAt("/history", "historyScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(text("historyDevice"), QString("Device: hub-1"), 10000);
        // Today: only what this run polled.
        QTRY_VERIFY2_WITH_TIMEOUT(
            recordsOnlyThisRun(),
            qPrintable(text("recordedText") + " | " + text("noticeText") + " | " + text("periodLabel")), 10000);
        QCOMPARE(text("figure_solar"), QString("—"));
        QCOMPARE(text("figure_selfConsumption"), QString("—"));
        QVERIFY(!item("nextPeriod")->isEnabled());

        m_ui->click(item("previousPeriod"));
        // The day's last sample is at 23:55: the rest of the day was not seen.
        QTRY_COMPARE_WITH_TIMEOUT(text("recordedText"), QString("recorded 23 h 55 min of 24 h"), 10000);
        QVERIFY(text("figure_solar").endsWith(" kWh"));
        QVERIFY(text("figure_selfConsumption").endsWith(" %"));
        QVERIFY(text("figure_selfSufficiency").endsWith(" %"));
        // Drawn from midnight on (export is zero through the night).
        QTRY_VERIFY(firstExportX("historyDayPlot") >= 0 && firstExportX("historyDayPlot") < 0.01);
        shoot("history_day", QSize(1280, 800));
        shoot("history_day", QSize(900, 640));

        m_ui->resize(QSize(1280, 800));
        m_ui->click(item("spanTab_1"));
        QTRY_VERIFY_WITH_TIMEOUT(item("bar_6"), 10000);
        QVERIFY(!item("bar_7"));
        shoot("history_week", QSize(1280, 800));
        shoot("history_week", QSize(900, 640));

        m_ui->resize(QSize(1280, 800));
        m_ui->click(item("spanTab_2"));
        const int monthDays = QDate::currentDate().daysInMonth();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("bar_%1").arg(monthDays - 1)), 10000);
        QVERIFY(!item(QStringLiteral("bar_%1").arg(monthDays)));
        QVERIFY(text("recordedText").startsWith("recorded "));
        shoot("history_month", QSize(1280, 800));
        shoot("history_month", QSize(900, 640));

        // A day's bar opens that day.
        m_ui->resize(QSize(1280, 800));
        const QDate yesterday = QDate::currentDate().addDays(-1);
        if (yesterday.month() == QDate::currentDate().month()) {
            m_ui->click(item(QStringLiteral("bar_%1").arg(yesterday.day() - 1)));
            QTRY_COMPARE_WITH_TIMEOUT(text("periodLabel"), QLocale::c().toString(yesterday, "dddd d MMMM yyyy"), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(text("recordedText"), QString("recorded 23 h 55 min of 24 h"), 10000);
        }
    }

    // The calendar beside the date: days after today cannot be chosen; the
    // keyboard moves through the days and months, Enter opens the day, Esc
    // leaves the period as it was.
    void calendarPicksADay()
    {
        const qint64 start
            = QDateTime(QDate::currentDate().addDays(-14), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        CHECKED(fill(simulated(start, todayAt(0, 0))));
        QVERIFY(openAt("/history", "historyScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(text("historyDevice"), QString("Device: hub-1"), 10000);
        QVERIFY(m_ui->waitSettled());
        const auto dayCell = [this](const QDate &day) { return item("calendarDay_" + day.toString(Qt::ISODate)); };
        const auto label = [](const QDate &day) { return QLocale::c().toString(day, "dddd d MMMM yyyy"); };

        m_ui->resize(QSize(900, 640));
        m_ui->click(item("openCalendar"));
        QTRY_VERIFY(dayCell(QDate::currentDate()));
        QVERIFY(m_ui->waitSettled());
        QVERIFY(dayCell(QDate::currentDate())->isEnabled());
        if (QQuickItem *tomorrow = dayCell(QDate::currentDate().addDays(1)))
            QVERIFY(!tomorrow->isEnabled());
        shoot("history_calendar", QSize(900, 640));
        shoot("history_calendar", QSize(1280, 800));

        m_ui->pressKey(Qt::Key_Right); // past today: held at today
        m_ui->pressKey(Qt::Key_Left);
        m_ui->pressKey(Qt::Key_Up);
        m_ui->pressKey(Qt::Key_Down);
        m_ui->pressKey(Qt::Key_Return);
        const QDate picked = QDate::currentDate().addDays(-1);
        QTRY_COMPARE_WITH_TIMEOUT(text("periodLabel"), label(picked), 10000);
        QTRY_VERIFY(!item("calendarDays"));
        QCOMPARE(text("dateField"), picked.toString(Qt::ISODate));

        m_ui->click(item("openCalendar"));
        QTRY_VERIFY(dayCell(picked));
        QVERIFY(m_ui->waitSettled());
        m_ui->pressKey(Qt::Key_PageUp);
        const QDate monthBefore = picked.addMonths(-1);
        QTRY_COMPARE(text("calendarMonth"), QLocale().standaloneMonthName(monthBefore.month()) + " "
                                                + QString::number(monthBefore.year()));
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!item("calendarDays"));
        QCOMPARE(text("periodLabel"), label(picked));
    }

    // Settings' "Delete local history" asks first, then empties the signed-in
    // account's history and nobody else's.
    void deleteForTheAccount()
    {
        const HistoryKey other{historyAccountOf(QStringLiteral("someone@else.example")), kHub};
        CHECKED(fill(simulated(todayAt(9, 0), todayAt(10, 0))));
        {
            HistoryDb db(file());
            QVERIFY(db.open(QDateTime::currentMSecsSinceEpoch()).state == HistoryDb::Opened::Ready);
            QVERIFY(db.record(other, simulated(todayAt(9, 0), todayAt(10, 0)), QDateTime::currentMSecsSinceEpoch()));
        }
        QVERIFY(openAt("/settings", "settingsScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(item("deleteHistoryRow"), 10000);
        QVERIFY(m_ui->waitSettled());
        m_ui->click(item("deleteHistoryRow"));
        QTRY_VERIFY_WITH_TIMEOUT(item("confirmAccept"), 5000);
        QCOMPARE(text("confirmMessage"), QString("The energy history this computer recorded for this account is "
                                                 "deleted. The hub and the service keep their own data."));
        shoot("settings_delete_history", QSize(1280, 800));
        m_ui->click(item("confirmAccept"));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->count(), 1, 10000);
        QCOMPARE(m_toasts->first().value(0).toString(), QString("Local energy history deleted"));
        m_ui.reset();

        HistoryDb db(file());
        QVERIFY(db.open(QDateTime::currentMSecsSinceEpoch()).state == HistoryDb::Opened::Ready);
        QVERIFY(!db.span(key()));
        QVERIFY(db.span(other));
    }

    // A damaged file is set aside and the user told once; history goes on
    // in a new file.
    void damagedFile()
    {
        {
            QFile f(file());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        QVERIFY(openAt("/history", "historyScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->count(), 1, 10000);
        const QString told = m_toasts->first().value(0).toString();
        QVERIFY2(
            told.startsWith("Local energy history was damaged and has been started afresh. The old file was kept as "),
            qPrintable(told));
        QVERIFY(QFile::exists(told.section(" kept as ", 1).chopped(1)));
        QTRY_VERIFY2_WITH_TIMEOUT(recordsOnlyThisRun(), qPrintable(text("recordedText")), 10000);
        QCOMPARE(m_toasts->count(), 1);
    }
};

QTEST_MAIN(TestHistoryScreen)
#include "tst_history_screen.moc"
