// Writes N simulated past days of the local backend's demo hubs into a
// history file, as the console would have recorded them had it run all
// day. Clearly simulated: the same simulator as the local backend.
#include "app/providers/history_providers.h"
#include "core/storage/history_db.h"
#include "demo_data.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One day of a hub at `stepSecs`: the simulator's solar and load, export
// and import as their difference, and a battery that takes the surplus.
HistorySeries simulatedDay(const HubSimulator &hub, const HubSimulator::Setup &setup, const QDateTime &from,
                           const QDateTime &to, int stepSecs, double *socPct)
{
    // The end is excluded, so a 24-hour day at 300 seconds gives 288 samples per series and
    // midnight belongs to the next day alone. The charge behind socPct is read and updated in
    // place, which lets the caller carry it from one day to the next.
    HistorySeries out;
    for (QDateTime t = from; t < to; t = t.addSecs(stepSecs)) {
        // Rounded before subtracting, so in each sample export_w minus import_w equals pv_w minus
        // power_w exactly.
        const double pv = std::round(hub.pvAt(t));
        const double load = std::round(hub.loadAt(t));
        // Half of the surplus moves the charge, up or down, as a percentage of capacity held
        // between 10 and 95. A surplus of 2000 W over 300 seconds is 83.3 Wh at half rate, or
        // about 0.83 points of a 10000 Wh battery.
        const double surplus = pv - load;
        *socPct = std::clamp(*socPct + surplus * 0.5 * stepSecs / 3600.0 / setup.batteryCapacityWh * 100, 10.0, 95.0);
        const qint64 ms = t.toMSecsSinceEpoch();
        out["pv_w"].append({ms, pv});
        out["power_w"].append({ms, load});
        out["export_w"].append({ms, std::max(0.0, surplus)});
        out["import_w"].append({ms, std::max(0.0, -surplus)});
        // Only the stored value is rounded to a tenth; the running charge keeps its fraction, so
        // changes smaller than that still add up over many steps.
        out["battery_soc"].append({ms, std::round(*socPct * 10) / 10});
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The console's own names, so the default file is the console's.
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora Desktop"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills the console's energy history with simulated past days."));
    parser.addHelpOption();
    // The default path is worked out while this option is built, so the names above have to be set
    // first.
    const QCommandLineOption fileOption(QStringLiteral("file"),
                                        QStringLiteral("The history file (default: the console's)."),
                                        QStringLiteral("path"), HistoryStore::defaultFilePath());
    const QCommandLineOption daysOption(QStringLiteral("days"), QStringLiteral("Days before today (default 14)."),
                                        QStringLiteral("n"), QStringLiteral("14"));
    const QCommandLineOption stepOption(QStringLiteral("step"),
                                        QStringLiteral("Seconds between samples (default 300, as the local backend)."),
                                        QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption emailOption(QStringLiteral("email"),
                                         QStringLiteral("Only this demo account (default: every one)."),
                                         QStringLiteral("address"));
    const QCommandLineOption newOption(QStringLiteral("only-if-new"),
                                       QStringLiteral("Do nothing when the file exists already."));
    parser.addOptions({fileOption, daysOption, stepOption, emailOption, newOption});
    parser.process(app);

    const QString path = parser.value(fileOption);
    // toInt() gives 0 for text that is not a number, so the range check below refuses that as
    // well.
    const int days = parser.value(daysOption).toInt();
    const int step = parser.value(stepOption).toInt();
    if (path.isEmpty() || days < 1 || step < 1) {
        std::fprintf(stderr, "history-fill: a file, days >= 1 and step >= 1 are needed\n");
        return 2;
    }
    // Decided before the database is opened, so an existing file is left as it was and the run
    // counts as a success.
    if (parser.isSet(newOption) && QFileInfo::exists(path))
        return 0;

    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    HistoryDb db(path);
    const HistoryDb::OpenOutcome opened = db.open(nowMs);
    if (!db.isOpen()) {
        std::fprintf(stderr, "history-fill: cannot open %s: %s\n", qPrintable(path), qPrintable(opened.error));
        return 1;
    }
    // Read once, so a run that passes midnight keeps the same day boundaries for every hub.
    const QDate today = QDate::currentDate();
    const QList<HubSimulator::Setup> setups = demo_data::hubs();
    for (const demo_data::Account &account : demo_data::accounts()) {
        // Letter case is ignored, and an address that matches no account leaves nothing to write.
        if (parser.isSet(emailOption) && account.email.compare(parser.value(emailOption), Qt::CaseInsensitive) != 0)
            continue;
        for (const HubSimulator::Setup &setup : setups) {
            // A hub listed by two accounts is simulated and recorded once for each, under separate
            // keys.
            if (!account.devices.contains(setup.id))
                continue;
            const HubSimulator hub(setup, [] { return QDateTime::currentDateTime(); }, std::chrono::minutes(5),
                                   std::chrono::seconds(0));
            const HistoryKey key{historyAccountOf(account.email), setup.id};
            // Set once per account and hub, outside the day loop, so each day starts with the
            // charge the previous one ended on.
            double soc = setup.initialSocPct;
            // Runs from the oldest day to yesterday, the order the carried charge needs. With 14
            // days, d = 14 starts 14 days ago and d = 1 ends at today's midnight, so today itself
            // gets no samples.
            for (int d = days; d >= 1; --d) {
                // Both ends are local midnights taken from the calendar, not 24 hours apart by
                // arithmetic, so days on which the clocks change come out shorter or longer and
                // still meet without a gap.
                const QDateTime from(today.addDays(-d), QTime(0, 0), Qt::LocalTime);
                const QDateTime to(today.addDays(-d + 1), QTime(0, 0), Qt::LocalTime);
                // Written as of the day's end, so older days fold as they would have.
                if (!db.record(key, simulatedDay(hub, setup, from, to, step, &soc), to.toMSecsSinceEpoch())) {
                    std::fprintf(stderr, "history-fill: write failed: %s\n", qPrintable(db.lastError()));
                    return 1;
                }
            }
            std::printf("%s · %s: %d simulated days\n", qPrintable(account.email), qPrintable(setup.id), days);
        }
    }
    // Uses the real present, unlike the records above, and comes last so that it covers every day
    // just written.
    db.prune(nowMs);
    return 0;
}
