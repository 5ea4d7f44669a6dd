/*
 * Builds device summaries as JSON, passes them with a load state through shown() and buildView(),
 * and compares the resulting view with expected rows, texts and flags. Each function ending in
 * _data fills a table, and Qt Test runs the function of the same name once for each row, which it
 * reads through QFETCH or QTEST. Tests of loaded details go through dataView(). Those that need
 * another load state, a null summary or a busy page call buildView() themselves.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "features/rec_details/rec_details_logic.h"
#include "features/rec_details/rec_details_view.h"
#include "support/shown.h"

using namespace rec_details;

namespace {

// The payload is nested one level down, at latest.payload, where the telemetry rows are read from.
// Without a payload argument latest is still set and holds an empty payload, which is not the same
// as passing no summary at all.
DeviceSummary summaryWith(const QJsonObject &ai, const QJsonObject &payload = {})
{
    DeviceSummary s;
    s.ai = ai;
    s.latest = QJsonObject{{"payload", payload}};
    return s;
}

// The fixed clock handed to buildView() here, so text that depends on the time does not change
// with the moment the tests run.
const QDateTime kNow(QDate(2026, 3, 14), QTime(12, 0));

// A loaded, idle page: the last member of the braced input is the applying flag, which
// busyCannotApply() sets to true. The summary goes in by address. Callers may pass a temporary,
// because it lives until the full expression ends, which is after buildView() has returned.
RecDetailsView dataView(const QString &kind, const DeviceSummary &summary, const QString &hub = "hub-1")
{
    return buildView({kind, shown(LoadState::Data, hub, &summary), false}, kNow);
}

// Flattens rows to "label=value" in their own order, so a single comparison covers labels, values
// and sequence.
QStringList rowTexts(const QList<KvRow> &rows)
{
    QStringList texts;
    for (const KvRow &row : rows)
        texts << row.label + "=" + row.value;
    return texts;
}

// Advice that differs from every default control: mode is "manual" rather than "normal", and it
// has no reason. The null and the nested object are there to pin how such values are written in a
// row.
const QJsonObject kAdvice{{"mode", "manual"}, {"target_w", 1500}, {"note", QJsonValue::Null},
                          {"limits", QJsonObject{{"max_w", 3000}}}};

} // namespace

class TestRecDetailsView : public QObject
{
    Q_OBJECT
private slots:
    // What each kind shows under "Control Payload" and sends.
    void control_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("ai");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QJsonObject>("sent");
        // The control each kind sends when there is no usable advice. Only sell carries an export
        // limit and only store a charge target.
        const QJsonObject sell{{"mode", "normal"}, {"export_limit_w", 0}, {"reason", "user_apply_sell"}};
        const QJsonObject store{{"mode", "normal"}, {"charge_target_soc", 85}, {"reason", "user_apply_store"}};
        const QJsonObject shift{{"mode", "normal"}, {"reason", "user_apply_shift"}};
        // The default rows start with mode, although a QJsonObject keeps its keys sorted and would
        // give export_limit_w first. The row order is therefore a rule of its own, which comparing
        // the sent object could not check.
        QTest::newRow("sell default") << "sell" << QJsonObject{}
                                      << QStringList{"mode=normal", "export_limit_w=0", "reason=user_apply_sell"}
                                      << sell;
        QTest::newRow("store default")
            << "store" << QJsonObject{}
            << QStringList{"mode=normal", "charge_target_soc=85", "reason=user_apply_store"} << store;
        QTest::newRow("shift default") << "shift" << QJsonObject{}
                                       << QStringList{"mode=normal", "reason=user_apply_shift"} << shift;
        // Advice rows follow the sorted keys of the object, not the order in which kAdvice lists
        // them. A null is written as the word null here, not as the dash used for telemetry.
        const QStringList adviceRows{"limits={max_w: 3000}", "mode=manual", "note=null", "target_w=1500"};
        // Advice replaces the default control as a whole, whatever the kind: no default reason or
        // limit is merged into it. newRow() copies the tag, so the temporary behind qPrintable()
        // need not outlive the statement.
        for (const char *kind : {"sell", "store", "shift"})
            QTest::newRow(qPrintable(QString(kind) + " advice")) << kind << QJsonObject{{"ai_advice", kAdvice}}
                                                                 << adviceRows << kAdvice;
        // Only a JSON object counts as advice. Text, a list and null each leave the default
        // control in place.
        QTest::newRow("advice as text") << "sell" << QJsonObject{{"ai_advice", "sell now"}}
                                        << QStringList{"mode=normal", "export_limit_w=0", "reason=user_apply_sell"}
                                        << sell;
        QTest::newRow("advice as list") << "store" << QJsonObject{{"ai_advice", QJsonArray{1, 2}}}
                                        << QStringList{"mode=normal", "charge_target_soc=85",
                                                       "reason=user_apply_store"}
                                        << store;
        QTest::newRow("advice null") << "shift" << QJsonObject{{"ai_advice", QJsonValue::Null}}
                                     << QStringList{"mode=normal", "reason=user_apply_shift"} << shift;
        // An empty object is still an object, so it wins over the default: there are no rows and
        // {} is sent.
        QTest::newRow("empty advice is sent empty") << "sell" << QJsonObject{{"ai_advice", QJsonObject{}}}
                                                    << QStringList{} << QJsonObject{};
    }
    void control()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, ai);
        QFETCH(QStringList, rows);
        QFETCH(QJsonObject, sent);
        const RecDetailsView view = dataView(kind, summaryWith(ai));
        QCOMPARE(rowTexts(view.controlRows), rows);
        QCOMPARE(view.control, sent);
        // An empty control is only flagged for display. It does not block Apply, as the next check
        // holds for the empty advice row too.
        QCOMPARE(view.controlEmpty, rows.isEmpty());
        QVERIFY(view.canApply);
        QCOMPARE(view.deviceId, QString("hub-1"));
    }

    // Apply sends the AI's advice rather than the page's own control: the
    // page says so, naming the advice's action where it has one.
    void adviceNote_data()
    {
        QTest::addColumn<QJsonObject>("ai");
        QTest::addColumn<QString>("note");
        const QString note = "Apply sends the AI's current advice";
        QTest::newRow("no advice: the page's own control") << QJsonObject{} << QString();
        // The note follows the same rule as the control: what is not an object is not sent, so
        // nothing is announced.
        QTest::newRow("advice as text is not sent") << QJsonObject{{"ai_advice", "sell now"}} << QString();
        QTest::newRow("advice without an action") << QJsonObject{{"ai_advice", kAdvice}} << note;
        // A usable action is appended after a colon, giving "Apply sends the AI's current advice:
        // store".
        QTest::newRow("advice naming its action")
            << QJsonObject{{"ai_advice", QJsonObject{{"action", "store"}, {"reason", "ai_advice_store"}}}}
            << note + ": store";
        // An action of spaces counts as missing, so the note ends without a colon.
        QTest::newRow("blank action") << QJsonObject{{"ai_advice", QJsonObject{{"action", "  "}}}} << note;
        QTest::newRow("empty advice") << QJsonObject{{"ai_advice", QJsonObject{}}} << note;
    }
    void adviceNote()
    {
        QFETCH(QJsonObject, ai);
        QFETCH(QString, note);
        // The note depends on the advice alone, so each row must hold for all three kinds.
        for (const char *kind : {"sell", "store", "shift"})
            QCOMPARE(dataView(kind, summaryWith(ai)).adviceNote, note);
    }

    void why_data()
    {
        QTest::addColumn<QJsonObject>("ai");
        QTest::addColumn<QString>("why");
        // The safety reason takes precedence over the status when both have text.
        QTest::newRow("safety reason") << QJsonObject{{"ai_safety_reason", "battery low"}, {"ai_status", "ok"}}
                                       << "battery low";
        // Trimming only decides whether the text is blank. What is shown keeps its spaces.
        QTest::newRow("shown untrimmed") << QJsonObject{{"ai_safety_reason", "  grid limit "}} << "  grid limit ";
        QTest::newRow("blank reason gives the status")
            << QJsonObject{{"ai_safety_reason", "   "}, {"ai_status", "optimizing"}} << "optimizing";
        QTest::newRow("null reason gives the status")
            << QJsonObject{{"ai_safety_reason", QJsonValue::Null}, {"ai_status", "idle"}} << "idle";
        QTest::newRow("numbers in text form") << QJsonObject{{"ai_status", 3}} << "3";
        // With both texts blank the fallback chain ends in a dash, just as it does when both keys
        // are missing.
        QTest::newRow("blank status") << QJsonObject{{"ai_safety_reason", ""}, {"ai_status", " "}} << "—";
        QTest::newRow("none") << QJsonObject{} << "—";
    }
    void why()
    {
        QFETCH(QJsonObject, ai);
        QFETCH(QString, why);
        QCOMPARE(dataView("store", summaryWith(ai)).why, why);
    }

    void dashText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        // Undefined is what QJsonObject::value() returns for an absent key. It is a different type
        // from null, yet both must give a dash.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "—";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "—";
        QTest::newRow("empty text") << QJsonValue("") << "—";
        QTest::newRow("blank text") << QJsonValue("  ") << "—";
        // Zero is a real reading. A plain truth test on the value would turn it, and the false
        // below, into a dash.
        QTest::newRow("zero") << QJsonValue(0) << "0";
        QTest::newRow("real") << QJsonValue(12.5) << "12.5";
        QTest::newRow("text kept") << QJsonValue(" 64 ") << " 64 ";
        QTest::newRow("false") << QJsonValue(false) << "false";
    }
    void dashText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(dash(value), text);
    }

    void telemetry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("rows");
        // The kind decides the place of battery_soc: last for sell, first for store, left out for
        // shift. The other four rows keep the same order.
        QTest::newRow("sell") << "sell" << "SELL"
                              << QStringList{"power_w=1200", "pv_w=3000", "import_w=—", "export_w=1800",
                                             "battery_soc=—"};
        QTest::newRow("store") << "store" << "STORE"
                               << QStringList{"battery_soc=—", "power_w=1200", "pv_w=3000", "import_w=—",
                                              "export_w=1800"};
        QTest::newRow("shift") << "shift" << "SHIFT"
                               << QStringList{"power_w=1200", "pv_w=3000", "import_w=—", "export_w=1800"};
    }
    void telemetry()
    {
        QFETCH(QString, kind);
        // import_w is absent and battery_soc is empty text, so both ways to a dash are met. The
        // key "other" must not produce a row.
        const QJsonObject payload{{"power_w", 1200}, {"pv_w", 3000}, {"export_w", 1800}, {"battery_soc", ""},
                                  {"other", 5}};
        const RecDetailsView view = dataView(kind, summaryWith({}, payload));
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(view.actionWord, "action");
        QTEST(rowTexts(view.telemetryRows), "rows");
        QVERIFY(!view.noDevice);
    }

    // Loading, failure and no hub show no details and apply nothing.
    void states_data()
    {
        QTest::addColumn<QString>("kind");
        // The load state travels as an int and is cast back to LoadState::Value in the test.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<bool>("noDevice");
        QTest::addColumn<QString>("error");
        // A summary is at hand here, yet loading still hides its details.
        QTest::newRow("loading") << "sell" << int(LoadState::Loading) << "hub-1" << true << false << "";
        QTest::newRow("failure before any summary")
            << "sell" << int(LoadState::Error) << "hub-1" << false << false
            << "The service sent an answer the console could not read.";
        // In the loaded state a blank hub, a missing summary or an unknown kind each lead to
        // noDevice. Loading and failure do not set it.
        QTest::newRow("no hub") << "store" << int(LoadState::Data) << "" << true << true << "";
        QTest::newRow("blank hub") << "store" << int(LoadState::Data) << "  " << true << true << "";
        QTest::newRow("no summary") << "shift" << int(LoadState::Data) << "hub-1" << false << true << "";
        QTest::newRow("unknown kind") << "hold" << int(LoadState::Data) << "hub-1" << true << true << "";
    }
    void states()
    {
        QFETCH(QString, kind);
        QFETCH(int, page);
        QFETCH(QString, hub);
        QFETCH(bool, hasSummary);
        // The payload has a figure, so empty telemetry rows in the cases with a summary mean the
        // view held it back, not that there was nothing to show.
        const DeviceSummary summary = summaryWith({}, QJsonObject{{"power_w", 1}});
        // The raw error text is passed for each row, but only the failed one expects a message.
        // That message is a plain sentence, not the raw text.
        const RecDetailsView view = buildView(
            {kind, shown(LoadState::Value(page), hub, hasSummary ? &summary : nullptr, "ApiError [bad response]: 500"),
             false},
            kNow);
        QCOMPARE(view.page, LoadState::Value(page));
        QTEST(view.noDevice, "noDevice");
        QTEST(view.errorMessage, "error");
        QVERIFY(!view.canApply);
        QVERIFY(view.telemetryRows.isEmpty());
        QVERIFY(view.deviceId.isEmpty());
    }

    void busyCannotApply()
    {
        const DeviceSummary summary = summaryWith({});
        const RecDetailsView view = buildView({"sell", shown(LoadState::Data, "hub-1", &summary), true}, kNow);
        QVERIFY(view.applying);
        QVERIFY(!view.canApply);
        // The three default rows of sell: mode, export_limit_w and reason.
        QCOMPARE(view.controlRows.size(), 3); // the page stays as it was
    }

    // A failed fetch keeps the last details below the failure's words, as
    // last known, and nothing is sent from them.
    void failureKeepsTheLastDetails()
    {
        // Left non-const so that a reading time can be added beside the payload; the notice about
        // last known figures needs it.
        DeviceSummary summary = summaryWith({}, QJsonObject{{"power_w", 1}});
        (*summary.latest)["ts"] = "2026-03-14T11:58:00Z";
        const RecDetailsView view = buildView(
            {"sell", shown(LoadState::Error, "hub-1", &summary, "ApiError [connection error]: refused"), false}, kNow);
        // A connection error gets other words than the bad response in states_data(), so the
        // wording depends on the kind of error.
        QCOMPARE(view.errorMessage, QString("The service could not be reached. Check the connection and try again."));
        QVERIFY(view.figures);
        QVERIFY(!view.noDevice);
        // Only the start is compared, which leaves the format of the time after it open.
        QVERIFY(view.noticeText.startsWith("Last known figures from "));
        QVERIFY(!view.telemetryRows.isEmpty());
        QVERIFY(!view.canApply);
        // The same summary in the loaded state has no notice and can be applied, so it is the
        // failure alone that changes both.
        QVERIFY(dataView("sell", summary).noticeText.isEmpty());
        QVERIFY(dataView("sell", summary).canApply);
    }
};

// The view is plain data, so an application object without a GUI is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecDetailsView)
#include "tst_rec_details_view.moc"
