// What the benchmark needs from inside the console's own code:
//   sign-in BASE KEY EMAIL PASSWORD OUT   signs in, keeps the token in the
//        credential store as the console would, writes the default hub's
//        summary to OUT (the input of "decode")
//   decode FILE N                         decodes FILE and builds the home
//        view N times; prints the mean microseconds of one round
//   history DB SUMMARY [DAYS]             fills DB (when new) with DAYS (365)
//        of one hub (35 days at 10 s, the rest folded), then times the
//        history's work; prints one JSON object
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <QCoroTask>
#include <QFileInfo>

#include "core/network/api_client.h"
#include "core/storage/history_db.h"
#include "core/storage/history_store.h"
#include "features/common/energy_trace.h"
#include "features/history/history_view.h"
#include "models/trace_samples.h"
#include "core/storage/credential_store.h"
#include "features/common/load_state.h"
#include "features/home/home_view.h"
#include "models/device_summary.h"
#include "repositories/auth_repository.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// One task that catches: QCoro 0.8's waitFor never returns when its task
// throws (a backend not up yet, a refused sign-in).
QCoro::Task<int> signInSteps(QStringList args)
{
    try {
        const auto api = std::make_shared<ApiClient>(args.at(1), args.at(0));
        const AuthResult session = co_await AuthRepository(api).login(args.at(2), args.at(3));
        co_await CredentialStore().set(session.token);
        const QString hub = session.user.defaultDeviceId.value_or(QString());
        const ApiClient authed(args.at(1), args.at(0), session.token);
        const QString path = QStringLiteral("/v1/app/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(hub))
            + QStringLiteral("/summary");
        const ApiResponse response = co_await authed.get(path);
        QFile out(args.at(4));
        if (!response.body.json().isObject() || !out.open(QIODevice::WriteOnly))
            co_return 1;
        out.write(QJsonDocument(response.body.json().toObject()).toJson(QJsonDocument::Compact));
        co_return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sign-in failed: %s\n", error.what());
        co_return 1;
    }
}

int signIn(const QStringList &args)
{
    return QCoro::waitFor(signInSteps(args));
}

int decode(const QStringList &args)
{
    QFile in(args.at(0));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray body = in.readAll();
    const int rounds = args.at(1).toInt();
    const QDateTime now = QDateTime::currentDateTime();
    qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        home::HomeInputs inputs;
        inputs.shown.page = LoadState::Data;
        inputs.shown.hubId = QStringLiteral("KV-HUB-0001");
        inputs.shown.summary = DeviceSummary::fromJson(QJsonDocument::fromJson(body).object());
        const home::HomeView view = home::buildView(inputs, now);
        sink += view.cards.size();
    }
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("%.1f %lld\n", micros, static_cast<long long>(sink));
    return 0;
}

// A day of one hub at `stepSecs`: solar over the middle of the day, a
// steady load, export and import as their difference.
HistorySeries syntheticDay(const QDate &date, int stepSecs)
{
    HistorySeries out;
    const QDateTime start(date, QTime(0, 0), Qt::LocalTime);
    const qint64 from = start.toMSecsSinceEpoch();
    const qint64 to = start.addDays(1).toMSecsSinceEpoch();
    for (qint64 t = from; t < to; t += stepSecs * 1000LL) {
        const double dayFraction = double(t - from) / double(to - from);
        const double pv = std::max(0.0, 5000 * std::sin((dayFraction - 0.25) * 2 * M_PI));
        const double load = 450 + 150 * std::sin(double(t / 1000 % 997));
        out["pv_w"].append({t, std::round(pv)});
        out["power_w"].append({t, std::round(load)});
        out["export_w"].append({t, std::round(std::max(0.0, pv - load))});
        out["import_w"].append({t, std::round(std::max(0.0, load - pv))});
        out["battery_soc"].append({t, 50 + 40 * std::sin(dayFraction * M_PI)});
    }
    return out;
}

// The store answers from its own thread; the bench may simply block for it.
template<class T>
T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

int timeHistory(const QStringList &args)
{
    const QString path = args.at(0);
    const HistoryKey key{QStringLiteral("bench"), QStringLiteral("KV-HUB-0001")};
    const QDate today = QDate::currentDate();
    QElapsedTimer timer;
    double fillSecs = 0;
    if (!QFileInfo::exists(path)) {
        timer.start();
        HistoryDb db(path);
        if (!db.open(QDateTime::currentMSecsSinceEpoch()).keptAs.isEmpty() || !db.isOpen())
            return 1;
        const int days = args.size() > 2 ? args.at(2).toInt() : 365;
        for (int d = days; d >= 1; --d) {
            const QDate date = today.addDays(-d);
            // As the console would have written it: old days fold as they age.
            if (!db.record(key, syntheticDay(date, d <= 35 ? 10 : 60),
                           QDateTime(date.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch()))
                return 1;
        }
        db.prune(QDateTime::currentMSecsSinceEpoch());
        fillSecs = msSince(timer) / 1000;
    }
    {
        // Deleted pages are free pages of the file; the figure is the data's.
        QSqlDatabase vacuum = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vacuum"));
        vacuum.setDatabaseName(path);
        if (vacuum.open())
            QSqlQuery(vacuum).exec(QStringLiteral("VACUUM"));
        vacuum.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vacuum"));
    const qint64 bytes = QFileInfo(path).size();

    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const DeviceSummary summary = DeviceSummary::fromJson(QJsonDocument::fromJson(in.readAll()).object());

    // Opening checks the whole file and drops what outlived its keep.
    timer.start();
    HistoryStore store(path);
    store.opened().waitForFinished();
    const double openMs = msSince(timer);
    // What a poll costs the window's thread: reading the samples and handing them over.
    constexpr int kRounds = 50;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        store.record(key, trace_samples::forHistory(trace_samples::readKept(summary.traces)));
    const double storeGuiMs = msSince(timer) / kRounds;
    // The same write on the store's own thread, waited for.
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        store.record(key, trace_samples::forHistory(trace_samples::readKept(summary.traces)));
        resultOf(store.span(key));
    }
    const double storeMs = msSince(timer) / kRounds;

    const auto timed = [&](auto &&work) {
        QElapsedTimer t;
        t.start();
        work();
        return msSince(t);
    };
    const QDate yesterday = today.addDays(-1);
    const double dayMs = timed([&] {
        history::HistoryInputs inputs;
        inputs.anchor = yesterday;
        inputs.today = today;
        inputs.signedInWithHub = true;
        const QList<qint64> bounds = history::dayBounds(history::periodOf(history::Span::Day, yesterday));
        inputs.days = resultOf(store.totals(key, bounds));
        inputs.range = resultOf(store.range(key, bounds.first(), bounds.last(), energy_chart::seriesKeys()));
        inputs.plotSize = QSizeF(900, 220);
        history::buildView(inputs);
    });
    const double monthMs = timed([&] {
        const QList<qint64> bounds = history::dayBounds(history::periodOf(history::Span::Month, today.addMonths(-1)));
        resultOf(store.totals(key, bounds));
    });
    const double yearMs = timed([&] {
        QList<qint64> bounds;
        for (int m = 12; m >= 0; --m) {
            const QDate first = today.addMonths(-m);
            bounds.append(QDateTime(QDate(first.year(), first.month(), 1), QTime(0, 0), Qt::LocalTime)
                              .toMSecsSinceEpoch());
        }
        resultOf(store.totals(key, bounds));
    });
    std::printf("{\"file_mb\": %.1f, \"fill_s\": %.1f, \"open_ms\": %.1f, \"store_gui_ms\": %.3f, "
                "\"store_ms\": %.2f, \"open_day_ms\": %.1f, \"month_bars_ms\": %.1f, \"year_totals_ms\": %.1f}\n",
                double(bytes) / 1e6, fillSecs, openMs, storeGuiMs, storeMs, dayMs, monthMs, yearMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora Desktop"));
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    try {
        if (command == QLatin1String("sign-in") && args.size() == 5)
            return signIn(args);
        if (command == QLatin1String("decode") && args.size() == 2)
            return decode(args);
        if (command == QLatin1String("history") && (args.size() == 2 || args.size() == 3))
            return timeHistory(args);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kelvora-bench-tool: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: kelvora-bench-tool sign-in BASE KEY EMAIL PASSWORD OUT | decode FILE N | "
                         "history DB SUMMARY [DAYS]\n");
    return 2;
}
