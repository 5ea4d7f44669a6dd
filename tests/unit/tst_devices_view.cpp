/*
 * Checks the devices page as one value: a set of inputs and a time go into a single call, and the
 * selected-hub card and the list rows come out. The tests build their inputs, make that call
 * directly and compare the result, so no scope, feed or event loop is involved. The card and the
 * row of the selected hub draw on the same summary, which is why some tests look at both.
 */
#include <QJsonObject>
#include <QtTest>

#include "features/devices/devices_view.h"

using devices::DeviceRow;
using devices::DevicesInputs;
using devices::DevicesPage;

namespace {

const QDateTime kNow(QDate(2025, 6, 21), QTime(12, 0), QTimeZone::utc());
const QStringList kAccount{"KV-HUB-0001", "KV-HUB-0002", "KV HUB/3"};

// An empty consent object means the "allowed" entry is missing, and a null last report means there
// was none; both are shown as a dash.
DeviceSummary summary(const QString &status, std::optional<QString> lastSeen, QJsonObject consent)
{
    DeviceSummary s;
    s.deviceStatus = status;
    s.lastSeenTs = std::move(lastSeen);
    s.consent = std::move(consent);
    return s;
}

// The page's inputs with `summary` shown for `selectedId`.
DevicesInputs inputsOf(const QString &selectedId, const QStringList &accountIds,
                       const std::optional<DeviceSummary> &summary, const QString &search)
{
    DevicesInputs in;
    in.accountIds = accountIds;
    // The load state is Data even when no summary is given, so those cases test the missing
    // figures and not a loading state.
    in.shown.page = LoadState::Data;
    in.shown.hubId = selectedId;
    in.shown.summary = summary;
    in.search = search;
    return in;
}

QString minutesAgo(int minutes)
{
    // Counted from kNow and not from the clock: 4 gives 11:56 UTC, so the expected labels are
    // exact.
    return kNow.addSecs(-60 * minutes).toString(Qt::ISODate);
}

} // namespace

// The whole page for one set of inputs: the selected-hub card and every row.
class TestDevicesView : public QObject
{
    Q_OBJECT

private slots:
    void selectedHubOnline()
    {
        // The selected hub is the second of three, so the test also shows that live state follows
        // the id and not the position.
        const DevicesPage page = devices::buildView(
            inputsOf("KV-HUB-0002", kAccount,
                          summary("active", minutesAgo(4), QJsonObject{{"allowed", true}}), QString()),
            kNow);
        QVERIFY(page.view.hasSelection);
        QCOMPARE(page.view.selectedId, QString("KV-HUB-0002"));
        QVERIFY(page.view.online);
        QCOMPARE(page.view.statusText, QString("LIVE"));
        QCOMPARE(page.view.lastSeenText, QString("Last seen: 4 mins ago"));
        QCOMPARE(page.view.consentValue, QString("Granted"));
        QCOMPARE(page.view.rowCount, 3);

        QCOMPARE(page.rows.size(), 3);
        // Only the selected hub carries live state; the others offer
        // themselves and say their state is not known.
        const DeviceRow other{"KV-HUB-0001", "KV-HUB-0001", false, false, {}, {}, "Status unknown until selected",
                              "Tap to select"};
        // Whole rows are compared, so a last-seen or consent text that slipped into an unselected
        // row fails the test just as a wrong status does.
        QCOMPARE(page.rows[0], other);
        QCOMPARE(page.rows[1], (DeviceRow{"KV-HUB-0002", "KV-HUB-0002", true, true, "Last seen: 4 mins ago",
                                          "Consent: Granted", "LIVE", {}}));
        QCOMPARE(page.rows[2].deviceId, QString("KV HUB/3"));
        QCOMPARE(page.rows[2].hintText, QString("Tap to select"));
        QVERIFY(!page.rows[2].online);
    }

    void selectedHubState_data()
    {
        QTest::addColumn<std::optional<DeviceSummary>>("feed");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("lastSeen");
        QTest::addColumn<QString>("consent");
        // Six minutes is past the limit of five, so the hub is offline, yet its last report and
        // its consent are still shown.
        QTest::newRow("active, 6 min ago")
            << std::optional(summary("active", minutesAgo(6), QJsonObject{{"allowed", false}})) << false
            << "Last seen: 6 mins ago" << "Denied";
        QTest::newRow("ACTIVE, 4 min ago")
            << std::optional(summary("ACTIVE", minutesAgo(4), {})) << true << "Last seen: 4 mins ago" << "—";
        QTest::newRow("active without a last report")
            << std::optional(summary("active", std::nullopt, {})) << false << "Last seen: —" << "—";
        // A report that is not a time is shown word for word but cannot prove that the hub is
        // online. "yes" is not a JSON boolean, so the consent stays unknown.
        QTest::newRow("a plain word as last report")
            << std::optional(summary("active", "soon", QJsonObject{{"allowed", "yes"}})) << false
            << "Last seen: soon" << "—";
        // Only a JSON true or false counts as an answer. Null, the text "true" and the number 1
        // all give a dash, so a loosely typed value is not shown as granted consent.
        QTest::newRow("consent null")
            << std::optional(summary("active", minutesAgo(1), QJsonObject{{"allowed", QJsonValue::Null}})) << true
            << "Last seen: 1 mins ago" << "—";
        QTest::newRow("consent as text \"true\"")
            << std::optional(summary("active", minutesAgo(1), QJsonObject{{"allowed", "true"}})) << true
            << "Last seen: 1 mins ago" << "—";
        QTest::newRow("consent as number 1")
            << std::optional(summary("active", minutesAgo(1), QJsonObject{{"allowed", 1}})) << true
            << "Last seen: 1 mins ago" << "—";
        QTest::newRow("loading or failed: no summary")
            << std::optional<DeviceSummary>() << false << "Last seen: —" << "—";
    }
    void selectedHubState()
    {
        QFETCH(std::optional<DeviceSummary>, feed);
        QFETCH(bool, online);
        QFETCH(QString, lastSeen);
        QFETCH(QString, consent);
        const DevicesPage page = devices::buildView(inputsOf("KV-HUB-0001", kAccount, feed, QString()), kNow);
        QCOMPARE(page.view.online, online);
        QCOMPARE(page.view.statusText, online ? QString("LIVE") : QString("Offline"));
        QCOMPARE(page.view.lastSeenText, lastSeen);
        QCOMPARE(page.view.consentValue, consent);
        QCOMPARE(page.rows[0].lastSeenText, lastSeen);
        // The row carries prefix and value in one text, the card the value alone.
        QCOMPARE(page.rows[0].consentText, "Consent: " + consent);
    }

    // The search narrows the list only; the selected-hub card stays.
    void searchNarrowsTheListOnly_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("hub") << "hub" << kAccount;
        QTest::newRow("x") << "x" << QStringList{};
        QTest::newRow("0002") << "0002" << QStringList{"KV-HUB-0002"};
        QTest::newRow("blanks") << "  " << kAccount;
    }
    void searchNarrowsTheListOnly()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        const DevicesPage page = devices::buildView(
            inputsOf("KV-HUB-0001", kAccount, summary("active", minutesAgo(1), {}), search), kNow);
        QStringList ids;
        for (const DeviceRow &row : page.rows)
            ids << row.deviceId;
        QCOMPARE(ids, rows);
        QCOMPARE(page.view.rowCount, rows.size());
        // The text comes back as typed, blanks included, though blanks filter nothing.
        QCOMPARE(page.view.searchText, search);
        QVERIFY(page.view.hasSelection);
        // This holds even when the search hides the selected hub: "0002" leaves one row, and the
        // card still shows KV-HUB-0001.
        QCOMPARE(page.view.selectedId, QString("KV-HUB-0001"));
    }

    void noneSelected()
    {
        // A summary cannot belong to no hub; nothing of it shows.
        const DevicesPage page = devices::buildView(
            inputsOf("", kAccount, summary("active", minutesAgo(1), QJsonObject{{"allowed", true}}), ""), kNow);
        QVERIFY(!page.view.hasSelection);
        QCOMPARE(page.view.emptyText, QString("No device selected yet"));
        QCOMPARE(page.view.selectLabel, QString("Select"));
        QCOMPARE(page.view.selectedId, QString());
        QVERIFY(!page.view.online);
        QCOMPARE(page.rows.size(), 3);
        for (const DeviceRow &row : page.rows) {
            QVERIFY(!row.selected);
            QCOMPARE(row.hintText, QString("Tap to select"));
            QCOMPARE(row.statusText, QString("Status unknown until selected"));
        }
        const DevicesPage nothing = devices::buildView(DevicesInputs{}, kNow);
        QVERIFY(nothing.rows.isEmpty());
        QCOMPARE(nothing.view.rowCount, 0);
    }

    void fixedWording()
    {
        // Default inputs are enough: the labels must be there before an account or a summary is.
        const devices::DevicesView view = devices::buildView(DevicesInputs{}, kNow).view;
        QCOMPARE(view.title, QString("Select a Device"));
        QCOMPARE(view.searchHint, QString("Search Hubs…"));
        QCOMPARE(view.pairLabel, QString("Pair New Hub"));
        QCOMPARE(view.findInverterLabel, QString("Find Inverter"));
        QCOMPARE(view.onboardingLabel, QString("Return to guided onboarding"));
        QCOMPARE(view.listHeading, QString("Devices"));
        QCOMPARE(view.consentPrefix, QString("Consent: "));
    }

    // Outside text is cut for the page; the row still chooses the full id.
    void longOutsideTextIsCut()
    {
        // Both texts are well over the cut of 200 characters. The 900 letters are not a time, so
        // they become the label unchanged and are then cut like the id.
        const QString id(500, QChar('H'));
        const DevicesPage page = devices::buildView(
            inputsOf(id, {id}, summary("active", QString(900, QChar('w')), {}), ""), kNow);
        QCOMPARE(page.view.selectedId.size(), 200);
        // The ellipsis counts towards the 200, so 199 letters of the id are left.
        QVERIFY(page.view.selectedId.endsWith(QChar(0x2026)));
        QCOMPARE(page.rows[0].shownId, page.view.selectedId);
        // The id behind the row stays whole at 500 characters, because a cut one could not name
        // the hub when the row is chosen.
        QCOMPARE(page.rows[0].deviceId, id);
        // The prefix is outside the cut: 11 + 200 = 211 characters.
        QCOMPARE(page.view.lastSeenText.size(), QString("Last seen: ").size() + 200);
    }
};

QTEST_APPLESS_MAIN(TestDevicesView)
#include "tst_devices_view.moc"
