/*
 * Checks how a hub's last report is worded and judged, and how the list of hubs is built and
 * searched, by calling plain functions. Qt Test runs the slot ending in _data first, then the slot
 * of the same name once per row, and QFETCH picks the row's values by column name. The age of a
 * report is measured against one constant time that is passed in, so the clock of the machine does
 * not matter.
 */
#include <QJsonValue>
#include <QtTest>

#include "features/devices/devices_logic.h"

#include <optional>

// Test data is stored and fetched back by meta-type, so the column type is declared to Qt here;
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

using std::optional;

namespace {

// The fixed "now" of every case: midday UTC.
const QDateTime kNow(QDate(2025, 6, 21), QTime(12, 0), QTimeZone::utc());

// A negative argument gives a time after kNow. The milliseconds stay in the text so that ages just
// under a whole second can be written: 14'900 gives 11:59:45.100 UTC.
QString isoBefore(qint64 msecs)
{
    return kNow.addMSecs(-msecs).toString(Qt::ISODateWithMs);
}

QString isoSecsBefore(qint64 secs)
{
    return isoBefore(secs * 1000);
}

} // namespace

class TestDevicesLogic : public QObject
{
    Q_OBJECT

private slots:
    void lastSeenLabel_data()
    {
        QTest::addColumn<optional<QString>>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("absent") << optional<QString>() << "—";
        QTest::newRow("empty") << optional<QString>("") << "—";
        QTest::newRow("blanks") << optional<QString>("   ") << "—";
        QTest::newRow("a plain word, unchanged") << optional<QString>("yesterday") << "yesterday";
        QTest::newRow("blanks around a time, unchanged")
            << optional<QString>(" " + isoSecsBefore(120) + " ") << QString(" " + isoSecsBefore(120) + " ");
        QTest::newRow("impossible date, unchanged")
            << optional<QString>("2025-02-30T10:00:00Z") << "2025-02-30T10:00:00Z";
        QTest::newRow("10 s") << optional<QString>(isoSecsBefore(10)) << "Just now";
        // Ages are cut to whole seconds before they are compared: 14.9 becomes 14, still below the
        // 15 at which counting starts.
        QTest::newRow("14.9 s cut to 14") << optional<QString>(isoBefore(14'900)) << "Just now";
        QTest::newRow("15 s") << optional<QString>(isoSecsBefore(15)) << "15s ago";
        QTest::newRow("45 s") << optional<QString>(isoSecsBefore(45)) << "45s ago";
        QTest::newRow("59.9 s cut to 59") << optional<QString>(isoBefore(59'900)) << "59s ago";
        QTest::newRow("60 s") << optional<QString>(isoSecsBefore(60)) << "1 mins ago";
        QTest::newRow("59 min") << optional<QString>(isoSecsBefore(59 * 60)) << "59 mins ago";
        QTest::newRow("exactly 1 h") << optional<QString>(isoSecsBefore(3600)) << "1 hours ago";
        // 7140 s over 3600 is 1.98, cut to 1. A full day starts no new unit, as the 26 h row
        // shows.
        QTest::newRow("1 h 59 min") << optional<QString>(isoSecsBefore(3600 + 59 * 60)) << "1 hours ago";
        QTest::newRow("26 h") << optional<QString>(isoSecsBefore(26 * 3600)) << "26 hours ago";
        QTest::newRow("in the future") << optional<QString>(isoSecsBefore(-600)) << "Just now";
        // 13:55 at +02:00 is 11:55 UTC, five minutes before kNow.
        QTest::newRow("zone offset") << optional<QString>("2025-06-21T13:55:00+02:00") << "5 mins ago";
        // The text is built from kNow in the machine's own zone, so the three minutes hold
        // wherever the test runs.
        const QString local = kNow.toLocalTime().addSecs(-180).toString("yyyy-MM-ddTHH:mm:ss");
        QTest::newRow("no zone is local time") << optional<QString>(local) << "3 mins ago";
    }
    void lastSeenLabel()
    {
        QFETCH(optional<QString>, text);
        QFETCH(QString, label);
        QCOMPARE(devices::lastSeenLabel(text, kNow), label);
    }

    void online_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<optional<QString>>("lastSeen");
        QTest::addColumn<bool>("online");
        QTest::newRow("active, 4 min") << "active" << optional<QString>(isoSecsBefore(240)) << true;
        QTest::newRow("ACTIVE with blanks, 4 min") << " ACTIVE " << optional<QString>(isoSecsBefore(240)) << true;
        QTest::newRow("active, 6 min") << "active" << optional<QString>(isoSecsBefore(360)) << false;
        // The limit is inclusive: 300 s still counts as online, 301 s does not.
        QTest::newRow("active, exactly 300 s") << "active" << optional<QString>(isoSecsBefore(300)) << true;
        QTest::newRow("active, 301 s") << "active" << optional<QString>(isoSecsBefore(301)) << false;
        QTest::newRow("active, in the future") << "active" << optional<QString>(isoSecsBefore(-3600)) << true;
        QTest::newRow("active, no last report") << "active" << optional<QString>() << false;
        QTest::newRow("active, unparsable") << "active" << optional<QString>("moments ago") << false;
        // Blanks around the time are ignored here, whereas the label returns such text as it is.
        QTest::newRow("active, blanks around the time")
            << "active" << optional<QString>("  " + isoSecsBefore(60) + "\n") << true;
        QTest::newRow("online is not active") << "online" << optional<QString>(isoSecsBefore(10)) << false;
        QTest::newRow("inactive") << "inactive" << optional<QString>(isoSecsBefore(10)) << false;
        QTest::newRow("no status") << "" << optional<QString>(isoSecsBefore(10)) << false;
    }
    void online()
    {
        QFETCH(QString, status);
        QFETCH(optional<QString>, lastSeen);
        QFETCH(bool, online);
        QCOMPARE(devices::isOnline(status, lastSeen, kNow), online);
    }

    void filtering_data()
    {
        QTest::addColumn<QStringList>("account");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        const QStringList three{"KV-HUB-0001", "KV-HUB-0002", "KV HUB/3"};
        QTest::newRow("selected alone, hub") << QStringList{"HUB-42"} << "HUB-42" << "hub" << QStringList{"HUB-42"};
        QTest::newRow("selected alone, x") << QStringList{"HUB-42"} << "HUB-42" << "x" << QStringList{};
        QTest::newRow("blanks only is no search") << three << "KV-HUB-0001" << "   " << three;
        // The outer blanks go and case is ignored, but hyphens count: "KV HUB/3" has a blank where
        // the query has a hyphen, so it drops out.
        QTest::newRow("trimmed and any case") << three << "KV-HUB-0001" << " kv-hub-000 "
                                              << QStringList{"KV-HUB-0001", "KV-HUB-0002"};
        QTest::newRow("blank inside the query") << three << "" << "hub/" << QStringList{"KV HUB/3"};
        QTest::newRow("none selected lists the account") << three << "" << "" << three;
        QTest::newRow("a selected hub the account lacks comes last")
            << QStringList{"A", "B"} << "Z" << "" << QStringList{"A", "B", "Z"};
        QTest::newRow("nothing at all") << QStringList{} << "" << "" << QStringList{};
    }
    void filtering()
    {
        QFETCH(QStringList, account);
        QFETCH(QString, selected);
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        // The selected hub joins the list before the search runs, so the search applies to it as
        // to the others.
        QCOMPARE(devices::filterIds(devices::listedIds(account, selected), search), listed);
    }
};

// No application object is created, as these calls need none. The moc output is included below
// because the Q_OBJECT class lives in a .cpp file.
QTEST_APPLESS_MAIN(TestDevicesLogic)
#include "tst_devices_logic.moc"
