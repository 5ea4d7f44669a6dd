// The control screen's rules and its view for one rebuild: the mode shown
// (the hub's until the user sets it), what is enabled in each state, the live
// texts around the controls, and the exact bodies of its two requests.

#include <QJsonDocument>
#include <QJsonObject>

#include "features/control/control_view.h"

#include <QtTest>

#include <optional>

using control::Command;
using control::ControlInputs;
using control::Plan;

// Lets the two enums be used as column types in addColumn and QFETCH.
Q_DECLARE_METATYPE(Plan)
Q_DECLARE_METATYPE(Command)

namespace {

// The clock is handed to buildView as an argument, so ages such as "2m ago" come out the same on
// each run.
const QDateTime kNow = QDateTime(QDate(2025, 6, 21), QTime(12, 0), Qt::UTC);

// Goes through DeviceSummary::fromJson, so the tests also depend on how the JSON is read. Text
// that doesn't parse ends up as an empty object.
DeviceSummary summaryOf(const QByteArray &json)
{
    return DeviceSummary::fromJson(QJsonDocument::fromJson(json).object());
}

// A hub in `controlJson` mode with complete plan details and fresh telemetry.
DeviceSummary withDetails(const QByteArray &controlJson = R"({"auto": false})")
{
    // The sample is two minutes older than kNow and the window ends 90 minutes after it. The
    // export is a string on purpose: liveTexts expects it to be read as the number 1500.
    DeviceSummary s = summaryOf(R"({"latest": {"ts": "2025-06-21T11:58:00Z",
        "payload": {"export_w": "1500", "ai_action": "store",
                    "plan": {"planned_kwh": 2.5, "window_end_ts": "2025-06-21T13:30:00Z"}}}})");
    // Replaces the control object alone, so a test can change the hub's mode while plan and
    // telemetry stay the same.
    s.control = QJsonDocument::fromJson(controlJson).object();
    return s;
}

ControlInputs inputs(std::optional<DeviceSummary> summary, std::optional<bool> userAuto = std::nullopt)
{
    ControlInputs in;
    // The blanks around the id are deliberate: the device line must show "hub-1" without them.
    in.selectedId = QStringLiteral("  hub-1 ");
    in.summary = std::move(summary);
    // No value means the user hasn't touched the switch, which leaves the mode to the hub.
    in.userAuto = userAuto;
    return in;
}

} // namespace

// Most tests here fill a ControlInputs, pass it to buildView with kNow and compare fields of the
// view that comes back. The last ones check the request bodies and whether a summary matches them.
// No test sends anything.
class TestControlView : public QObject
{
    Q_OBJECT
private slots:
    // The mode shown: the user's choice, else the hub's own, else automatic.
    void modeShown_data()
    {
        QTest::addColumn<std::optional<DeviceSummary>>("summary");
        QTest::addColumn<std::optional<bool>>("userAuto");
        QTest::addColumn<bool>("autoOn");
        using OptS = std::optional<DeviceSummary>;
        // With neither a user's choice nor a hub's mode the view shows automatic, so the manual
        // controls stay off until a mode is known.
        QTest::newRow("no summary: automatic") << OptS() << std::optional<bool>() << true;
        // When the two keys disagree, "auto" wins over "mode": false beside "auto" shows manual.
        QTest::newRow("hub says auto false") << OptS(withDetails(R"({"auto": false, "mode": "auto"})"))
                                             << std::optional<bool>() << false;
        // Without an "auto" key the mode word decides.
        QTest::newRow("hub says mode manual") << OptS(withDetails(R"({"mode": "manual"})"))
                                              << std::optional<bool>() << false;
        QTest::newRow("hub says auto true") << OptS(withDetails(R"({"auto": true})")) << std::optional<bool>()
                                            << true;
        // "no" is a string, not a JSON boolean, and "normal" is not a mode word the view acts on,
        // so neither counts and the default applies.
        QTest::newRow("hub says nothing usable") << OptS(withDetails(R"({"auto": "no", "mode": "normal"})"))
                                                 << std::optional<bool>() << true;
        QTest::newRow("user's choice over the hub") << OptS(withDetails(R"({"auto": false})"))
                                                    << std::optional<bool>(true) << true;
        // The choice holds without a summary too, and the tabs are then enabled, as modeShown()
        // checks.
        QTest::newRow("user chose manual") << OptS() << std::optional<bool>(false) << false;
    }
    void modeShown()
    {
        QFETCH(std::optional<DeviceSummary>, summary);
        QFETCH(std::optional<bool>, userAuto);
        QFETCH(bool, autoOn);
        const control::ControlView v = control::buildView(inputs(summary, userAuto), kNow);
        QCOMPARE(v.autoOn, autoOn);
        QCOMPARE(v.manual, !autoOn);
        // The tabs follow the mode directly here only because no request is in flight and the
        // connection isn't lost; enabled() covers the busy case.
        QCOMPARE(v.tabsEnabled, !autoOn);
        // The switch and the tile both say what pressing them does.
        QVERIFY(v.modeTip.startsWith(autoOn ? "AI auto mode is on: turn it off" : "AI auto mode is off: turn it on"));
    }

    // What may be used, by mode, plan, details and a request in flight.
    void enabled_data()
    {
        // The first four columns are inputs and the other five are expected results. The fraction
        // is 0.35 in each row, so a slider value of 0 means the view held it back.
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<bool>("details");
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<bool>("slider");
        QTest::addColumn<double>("sliderValue");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("mode");
        // Automatic mode leaves only the mode switch usable, since it is the way back to manual.
        // The slider rests at 0 and not at the stored 0.35.
        QTest::newRow("auto") << true << true << Plan::Sell << false << false << false << 0.0 << false << true;
        QTest::newRow("manual with details") << false << true << Plan::Sell << false << true << true << 0.35
                                             << true << true;
        // A plan can still be picked without details, but there is nothing to confirm and no power
        // to set.
        QTest::newRow("manual, empty details") << false << false << Plan::Store << false << true << false << 0.0
                                               << false << true;
        // Hold has no power to set, so the slider is off at 0, yet the plan itself can be
        // confirmed.
        QTest::newRow("manual hold") << false << true << Plan::Hold << false << true << false << 0.0 << true
                                     << true;
        // A request in flight switches everything off, the mode included, but the slider stays at
        // 0.35 so that it doesn't jump while the user waits.
        QTest::newRow("busy in manual") << false << true << Plan::Sell << true << false << false << 0.35 << false
                                        << false;
        QTest::newRow("busy in auto") << true << true << Plan::Sell << true << false << false << 0.0 << false
                                      << false;
    }
    void enabled()
    {
        QFETCH(bool, autoOn);
        QFETCH(bool, details);
        QFETCH(Plan, plan);
        QFETCH(bool, busy);
        // The mode is passed as the user's choice, so the hub's own mode has no effect on these
        // rows. Without details the summary holds only a control object.
        ControlInputs in = inputs(details ? withDetails() : summaryOf(R"({"control": {"auto": false}})"), autoOn);
        in.plan = plan;
        in.busy = busy;
        in.powerFrac = 0.35;
        const control::ControlView v = control::buildView(in, kNow);
        // QTEST compares the value with the named column of the current row, which saves fetching
        // the five expected values first.
        QTEST(v.tabsEnabled, "tabs");
        QTEST(v.sliderEnabled, "slider");
        QTEST(v.sliderValue, "sliderValue");
        QTEST(v.confirmEnabled, "confirm");
        QTEST(v.modeEnabled, "mode");
        QCOMPARE(v.busy, busy);
        // The index of the selected tab is the enum's own value, so the order of the enum and of
        // the tab labels must stay the same.
        QCOMPARE(v.planIndex, int(plan));
    }

    // Without the service or a hub nothing can be sent: every control is
    // off and the notice says why; a silent hub only gets its offline line.
    void whyControlsAreOff_data()
    {
        // `usable` stands for the mode switch, tabs, slider and confirm button together, as each
        // row turns them on or off as one.
        QTest::addColumn<bool>("connectionLost");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("notice");
        QTest::newRow("live hub") << false << "hub-1" << false << true << QString();
        QTest::newRow("connection lost")
            << true << "hub-1" << false << false
            << "Connection lost · controls come back once the service answers again";
        // When both reasons apply, the lost connection is the one told, not the missing hub.
        QTest::newRow("connection lost, no hub either")
            << true << "" << false << false << "Connection lost · controls come back once the service answers again";
        // An id of blanks counts as no hub, just like an empty one.
        QTest::newRow("no hub") << false << "  " << false << false << "No hub on this account yet";
        // A silent hub doesn't block the controls: `usable` stays true and only the notice
        // changes.
        QTest::newRow("hub silent for an hour") << false << "hub-1" << true << true << "Hub offline since";
    }
    void whyControlsAreOff()
    {
        QFETCH(bool, connectionLost);
        QFETCH(QString, hub);
        QFETCH(bool, stale);
        QFETCH(bool, usable);
        QFETCH(QString, notice);
        DeviceSummary summary = withDetails();
        // An active status leaves the age of the sample as the only thing that can make the hub
        // look offline.
        summary.deviceStatus = QStringLiteral("active");
        // Works on a copy of the object inside the optional, which has to be stored back below for
        // the new time to count.
        QJsonObject latest = *summary.latest;
        latest.insert("ts", (stale ? kNow.addSecs(-3600) : kNow.addSecs(-10)).toString(Qt::ISODate));
        summary.latest = latest;
        // Manual mode with details and a plan other than hold would enable everything, so a
        // control found off must be off for the reason under test.
        ControlInputs in = inputs(summary, false);
        in.selectedId = hub;
        in.connectionLost = connectionLost;
        in.powerFrac = 0.35;
        const control::ControlView v = control::buildView(in, kNow);
        QCOMPARE(v.modeEnabled, usable);
        QCOMPARE(v.tabsEnabled, usable);
        QCOMPARE(v.sliderEnabled, usable);
        QCOMPARE(v.confirmEnabled, usable);
        // An expected empty notice needs its own check, because startsWith() is true for an empty
        // prefix whatever the text. The prefix match leaves room for the time after "since".
        QVERIFY2(notice.isEmpty() ? v.noticeText.isEmpty() : v.noticeText.startsWith(notice), qPrintable(v.noticeText));
    }

    void sliderKeepsItsRange()
    {
        ControlInputs in = inputs(withDetails(), false);
        // A fraction above the range is cut to its upper end: 1.7 shows as 1.0.
        in.powerFrac = 1.7;
        QCOMPARE(control::buildView(in, kNow).sliderValue, 1.0);
    }

    void liveTexts()
    {
        // No plan is set, so the texts are those of Sell, while "Last: STORE" comes from the
        // action in the telemetry. The two are independent.
        const control::ControlView v = control::buildView(inputs(withDetails()), kNow);
        QCOMPARE(v.deviceText, QString("Device: hub-1"));
        QCOMPARE(v.surplusText, QString("+1500 W Surplus"));
        QCOMPARE(v.updatedText, QString("Updated 2m ago"));
        QCOMPARE(v.timelineTitle, QString("Last: STORE"));
        QCOMPARE(v.timelineAge, QString("2m ago"));
        // The JSON gives only the end of the window, so the title has no time range, yet the
        // remaining time can still be worked out.
        QCOMPARE(v.detailsTitle, QString("SELL +2.5 kWh"));
        QCOMPARE(v.powerLabel, QString("+2.5 kWh"));
        // From 12:00 to 13:30 UTC is 90 minutes.
        QCOMPARE(v.remainingLabel, QString("1h 30m remain"));
        QCOMPARE(v.confirmLabel, QString("Confirm Sell Power"));
        QCOMPARE(v.tabLabels, QStringList({"SELL", "STORE", "SHIFT", "HOLD"}));
    }

    void placeholders()
    {
        ControlInputs in = inputs(std::nullopt);
        in.selectedId = "   ";
        const control::ControlView v = control::buildView(in, kNow);
        QCOMPARE(v.deviceText, QString("Device: —"));
        QCOMPARE(v.surplusText, QString("+— W Surplus"));
        QCOMPARE(v.updatedText, QString("Updated —"));
        QCOMPARE(v.timelineTitle, QString("Last: —"));
        // An unknown age is left empty, while the other unknown texts show a dash.
        QCOMPARE(v.timelineAge, QString());
        QCOMPARE(v.detailsTitle, QString("SELL —"));
        QCOMPARE(v.detailsSubtitle, QString("Awaiting live device data"));
        QCOMPARE(v.gainLabel, QString("Est. Gain: —"));
        QCOMPARE(v.chargeLabel, QString("Est. Charge: —"));
        QCOMPARE(v.remainingLabel, QString("—"));
        QVERIFY(!v.confirmEnabled);
    }

    // The sample time falls back to "last_seen_ts"; an action without a
    // time has no age.
    void updatedFromLastSeen()
    {
        // A "ts" of 17 is no usable time, so the sample time is taken from "last_seen_ts". That is
        // 60.5 minutes before kNow and is cut to "1h ago".
        const DeviceSummary s = summaryOf(R"({"last_seen_ts": "2025-06-21T10:59:30Z",
            "latest": {"ts": 17, "payload": {"ai_action_effective": "hold", "ai_action": "sell"}}})");
        control::ControlView v = control::buildView(inputs(s), kNow);
        QCOMPARE(v.updatedText, QString("Updated 1h ago"));
        // The effective action goes before "ai_action" when both are present.
        QCOMPARE(v.timelineTitle, QString("Last: HOLD"));
        QCOMPARE(v.timelineAge, QString("1h ago"));
        v = control::buildView(inputs(summaryOf(R"({"latest": {"payload": {"ai_action": "sell"}}})")), kNow);
        QCOMPARE(v.timelineTitle, QString("Last: SELL"));
        QCOMPARE(v.timelineAge, QString());
    }

    void commandWords_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << Command::None << "";
        QTest::newRow("pending") << Command::Pending << "pending";
        QTest::newRow("applied") << Command::Applied << "applied";
        QTest::newRow("not applied") << Command::NotApplied << "not applied yet";
    }
    void commandWords()
    {
        QFETCH(Command, command);
        // The command state is set directly in the inputs; the view only turns it into words.
        ControlInputs in = inputs(withDetails());
        in.command = command;
        QTEST(control::buildView(in, kNow).commandText, "text");
    }

    // When a summary shows a change carried out.
    void reflects_data()
    {
        QTest::addColumn<QByteArray>("controlJson");
        QTest::addColumn<QJsonObject>("sent");
        QTest::addColumn<bool>("reflected");
        // The sent bodies are built by the same functions that requests() checks, so the
        // comparison runs against real request contents.
        const QJsonObject store = control::manualRequest(Plan::Store, 0.5, kNow);
        const QJsonObject autoOn = control::autoRequest(true, kNow);
        QTest::newRow("store applied")
            << QByteArray(R"({"auto": false, "intent": "store", "command_status": "applied"})") << store << true;
        // Mode and intent already match, but a pending status means the change isn't carried out
        // yet.
        QTest::newRow("store pending")
            << QByteArray(R"({"auto": false, "intent": "store", "command_status": "pending"})") << store << false;
        // A missing status doesn't hold the match back, and "mode" can stand in for "auto" here as
        // well.
        QTest::newRow("store, no status") << QByteArray(R"({"mode": "manual", "intent": "store"})") << store << true;
        QTest::newRow("other intent") << QByteArray(R"({"auto": false, "intent": "sell"})") << store << false;
        // The right intent isn't enough: a manual request also needs the hub to have left
        // automatic mode.
        QTest::newRow("still auto") << QByteArray(R"({"auto": true, "intent": "store"})") << store << false;
        // A request for automatic mode carries no intent, so the old "store" in the summary is
        // ignored.
        QTest::newRow("auto on") << QByteArray(R"({"mode": "auto", "intent": "store"})") << autoOn << true;
        // An unknown mode doesn't confirm a request for automatic, although buildView would show
        // automatic for it. A default must not pass for an answer from the hub.
        QTest::newRow("mode unknown") << QByteArray(R"({})") << autoOn << false;
    }
    void reflects()
    {
        QFETCH(QByteArray, controlJson);
        QFETCH(QJsonObject, sent);
        QFETCH(bool, reflected);
        DeviceSummary s;
        s.control = QJsonDocument::fromJson(controlJson).object();
        QCOMPARE(control::reflects(s, sent), reflected);
    }

    // The bodies as they go on the wire (a JSON object keeps its keys sorted).
    void requests_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QByteArray>("json");
        // An hour east of UTC, so a mix-up of local time and UTC shows up.
        const QDateTime at(QDate(2025, 3, 1), QTime(11, 15, 0, 123), Qt::OffsetFromUTC, 3600); // 10:15:00.123Z
        QTest::newRow("auto on") << control::autoRequest(true, at)
                                 << QByteArray(
                                        R"({"auto":true,"mode":"auto","requested_at":"2025-03-01T10:15:00.123Z",)"
                                        R"("source":"mobile_app"})");
        QTest::newRow("auto off") << control::autoRequest(false, at)
                                  << QByteArray(R"({"auto":false,"mode":"manual",)"
                                                R"("requested_at":"2025-03-01T10:15:00.123Z","source":"mobile_app"})");
        // A manual plan is sent without a "mode" key: "auto" is false, and the intent and fraction
        // say the rest.
        QTest::newRow("store at 0.6") << control::manualRequest(Plan::Store, 0.6, at)
                                      << QByteArray(
                                             R"({"auto":false,"intent":"store","power_frac":0.6,)"
                                             R"("requested_at":"2025-03-01T10:15:00.123Z","source":"mobile_app"})");
        // The body carries the given fraction even for hold, although the view shows the slider at
        // 0 for that plan.
        QTest::newRow("hold keeps the fraction")
            << control::manualRequest(Plan::Hold, 0.25, at)
            << QByteArray(R"({"auto":false,"intent":"hold","power_frac":0.25,)"
                          R"("requested_at":"2025-03-01T10:15:00.123Z","source":"mobile_app"})");
        // Milliseconds are written even when they are zero, so the time keeps one format. A
        // fraction of 1 is written without a decimal point.
        QTest::newRow("whole milliseconds are written")
            << control::manualRequest(Plan::Sell, 1, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::UTC))
            << QByteArray(R"({"auto":false,"intent":"sell","power_frac":1,)"
                          R"("requested_at":"2025-12-31T23:59:59.000Z","source":"mobile_app"})");
    }
    void requests()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QByteArray, json);
        // The compact form has no blanks or line breaks, so the bytes can be compared exactly.
        QCOMPARE(QJsonDocument(request).toJson(QJsonDocument::Compact), json);
    }
};

// The view is plain data, so these tests need no GUI application.
QTEST_GUILESS_MAIN(TestControlView)
#include "tst_control_view.moc"
