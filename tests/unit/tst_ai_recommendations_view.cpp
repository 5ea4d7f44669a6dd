/*
 * Checks the texts built for the three recommendation cards and the page around them, with no GUI.
 * Each test makes a DeviceSummary from JSON, wraps it with shown() in a load state, and passes it
 * to buildView() with a fixed time, so that the results do not hang on the clock. The figures come
 * from the payload inside the summary's latest reading: the export if it is a number, else solar
 * minus use. kwhOver2h() and next2hWindowLabel(), which give the same figures and hours as the
 * cards show, are also tested alone.
 */
#include <QJsonObject>
#include <QtTest>

#include "features/ai_recommendations/ai_recommendations_logic.h"
#include "features/ai_recommendations/ai_recommendations_view.h"
#include "support/shown.h"

using namespace ai_recommendations;

namespace {

// A local wall-clock time on a day without a clock change.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 6, 17), QTime(hour, minute));
}

// Anything but an object leaves latest unset, so a null QJsonValue in a table stands for a summary
// without a reading.
DeviceSummary summaryWithLatest(const QJsonValue &latest)
{
    DeviceSummary s;
    if (latest.isObject())
        s.latest = latest.toObject();
    return s;
}

// The payload may be any JSON value, a string included, which lets a row test one of the wrong
// type.
DeviceSummary summaryWith(const QJsonValue &payload)
{
    return summaryWithLatest(QJsonObject{{"payload", payload}});
}

} // namespace

class TestAiRecommendationsView : public QObject
{
    Q_OBJECT
private slots:
    // The surplus, its energy over two hours and the figure it rests on, as
    // all three cards show them.
    void energy_data()
    {
        // The energy is watts times two hours: 1800 W gives 3.6 kWh. The basis is the same power
        // in kW with one decimal. A dash means there is no surplus to offer; an empty basis means
        // there was no figure to work from.
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<QString>("energy");
        QTest::addColumn<QString>("basis");
        QTest::newRow("export") << QJsonValue(QJsonObject{{"export_w", 1800}}) << "3.6"
                                << "from 1.8 kW export now";
        QTest::newRow("export wins over the fallback")
            << QJsonValue(QJsonObject{{"export_w", 900}, {"pv_w", 5000}, {"power_w", 200}}) << "1.8"
            << "from 0.9 kW export now";
        // An export that is present settles the matter, even at 0: the 1800 W of solar surplus in
        // this payload is not used.
        QTest::newRow("export 0 ignores a solar surplus")
            << QJsonValue(QJsonObject{{"export_w", 0}, {"pv_w", 3000}, {"power_w", 1200}}) << "—"
            << "from 0.0 kW export now";
        // The basis keeps the sign of a negative export, -0.26 kW rounded to -0.3, though the
        // energy is a dash.
        QTest::newRow("negative export ignores a solar surplus")
            << QJsonValue(QJsonObject{{"export_w", -260}, {"pv_w", 3000}, {"power_w", 1200}}) << "—"
            << "from -0.3 kW export now";
        QTest::newRow("fallback: solar minus use")
            << QJsonValue(QJsonObject{{"pv_w", 3000}, {"power_w", 1200}}) << "3.6"
            << "from 1.8 kW solar surplus now";
        // 1000 - 1200 is -200 W, but a solar surplus below zero reads as 0.0, unlike a negative
        // export.
        QTest::newRow("fallback below use")
            << QJsonValue(QJsonObject{{"pv_w", 1000}, {"power_w", 1200}}) << "—"
            << "from 0.0 kW solar surplus now";
        // The dash goes by the power, not by the rounded text: 24 W is 0.048 kWh, above zero, and
        // so shows as 0.0.
        QTest::newRow("24 W still shows a figure") << QJsonValue(QJsonObject{{"export_w", 24}}) << "0.0"
                                                   << "from 0.0 kW export now";
        // Text is not converted to a number. The export is passed over as if absent, and the
        // fallback gives 3000 - 1200 = 1800 W.
        QTest::newRow("export as text counts as missing")
            << QJsonValue(QJsonObject{{"export_w", "1800"}, {"pv_w", 3000}, {"power_w", 1200}}) << "3.6"
            << "from 1.8 kW solar surplus now";
        QTest::newRow("text figures give nothing")
            << QJsonValue(QJsonObject{{"export_w", "1800"}, {"pv_w", "3000"}, {"power_w", 1200}}) << "—" << "";
        // The fallback needs both figures; a missing power_w is not taken as 0.
        QTest::newRow("only one fallback figure") << QJsonValue(QJsonObject{{"pv_w", 3000}}) << "—" << "";
        // The basis can still be printed, as 1e306 W is 1e303 kW, while the energy falls back to
        // the dash.
        QTest::newRow("too large to be finite") << QJsonValue(QJsonObject{{"export_w", 1e306}}) << "—"
                                                << QString("from %1 kW export now").arg(1e303, 0, 'f', 1);
        QTest::newRow("payload not an object") << QJsonValue("1800") << "—" << "";
        QTest::newRow("empty payload") << QJsonValue(QJsonObject{}) << "—" << "";
    }
    void energy()
    {
        QFETCH(QJsonValue, payload);
        QFETCH(QString, energy);
        QFETCH(QString, basis);
        const DeviceSummary summary = summaryWith(payload);
        const AiRecommendationsView view = buildView({shown(LoadState::Data, "hub-1", &summary), false}, at(14, 35));
        // The count comes first: a failed QCOMPARE returns, so the indexing below never runs on a
        // shorter list.
        QCOMPARE(view.cards.size(), 3);
        QCOMPARE(view.cards[0].description, "Sell " + energy + " kWh to grid over the next 2 hours");
        QCOMPARE(view.cards[1].description, "Store " + energy + " kWh in battery for later use.");
        // The hours follow from the 14:35 passed in: the next full hour, then two hours on.
        QCOMPARE(view.cards[2].description, "Shift " + energy + " kWh to Battery System from 3pm-5pm");
        for (const RecommendationCard &card : view.cards)
            QCOMPARE(card.basis, basis);
    }

    // One decimal, to the nearest: 1820 W over two hours is 3.64 kWh, shown as 3.6. Small powers
    // give "0.0" and not an empty result, down to 0.5 W, which is 0.001 kWh.
    void kwhRounding_data()
    {
        QTest::addColumn<double>("watts");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.04 kWh") << 20.0 << "0.0";
        QTest::newRow("rounds to nearest") << 1820.0 << "3.6";
        QTest::newRow("rounds up") << 1850.0 << "3.7";
        QTest::newRow("fraction of a watt") << 0.5 << "0.0";
    }
    void kwhRounding()
    {
        QFETCH(double, watts);
        QFETCH(QString, text);
        // Wrapped so that both sides have the same type; an empty optional would then fail against
        // any text.
        QCOMPARE(kwhOver2h(watts), std::optional<QString>(text));
    }

    // Three depths of missing data, which have to look the same: no summary at all, a summary
    // without a reading, and a reading without a payload. The sentences stay whole, with a dash in
    // place of the number.
    void noSummary_data()
    {
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<QJsonValue>("latest");
        QTest::newRow("no summary") << false << QJsonValue();
        QTest::newRow("no latest") << true << QJsonValue();
        QTest::newRow("latest without payload") << true << QJsonValue(QJsonObject{{"ts", "x"}});
    }
    void noSummary()
    {
        QFETCH(bool, hasSummary);
        QFETCH(QJsonValue, latest);
        const DeviceSummary summary = summaryWithLatest(latest);
        const AiRecommendationsView view =
            buildView({shown(LoadState::Data, "hub-1", hasSummary ? &summary : nullptr), false}, at(9, 0));
        QCOMPARE(view.cards[0].description, QString("Sell — kWh to grid over the next 2 hours"));
        QCOMPARE(view.cards[2].description, QString("Shift — kWh to Battery System from 10am-12pm"));
        QCOMPARE(view.cards[2].basis, QString());
    }

    // The window opens at the next full hour and lasts two. Minutes and seconds are dropped, so
    // 21:59:59.999 gives 10pm, and a time on the hour still moves on: 11:00 gives 12pm, not 11am.
    // Hours wrap at midnight: 23:30 gives 12am-2am.
    void window_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("label");
        QTest::newRow("afternoon") << at(14, 35) << "from 3pm-5pm";
        QTest::newRow("across midnight") << at(22, 10) << "from 11pm-1am";
        QTest::newRow("late evening") << at(23, 30) << "from 12am-2am";
        QTest::newRow("towards noon") << at(10, 59) << "from 11am-1pm";
        QTest::newRow("on the hour") << at(11, 0) << "from 12pm-2pm";
        QTest::newRow("after midnight") << at(0, 5) << "from 1am-3am";
        QTest::newRow("seconds ignored") << QDateTime(QDate(2026, 6, 17), QTime(21, 59, 59, 999))
                                         << "from 10pm-12am";
    }
    void window()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, label);
        QCOMPARE(next2hWindowLabel(now), label);
    }

    void cards()
    {
        const DeviceSummary summary = summaryWith(QJsonObject{{"export_w", 1800}});
        const AiRecommendationsView view = buildView({shown(LoadState::Data, "hub-1", &summary), false}, at(14, 35));
        const QStringList kinds{view.cards[0].kind, view.cards[1].kind, view.cards[2].kind};
        QCOMPARE(kinds, (QStringList{"sell", "store", "shift"}));
        // Title and suffix are compared joined, so the test fixes the text as read, space
        // included, and not where it is split.
        QCOMPARE(view.cards[0].title + view.cards[0].titleSuffix, QString("SELL Excess Power"));
        QCOMPARE(view.cards[1].title + view.cards[1].titleSuffix, QString("STORE Excess Power"));
        QCOMPARE(view.cards[2].title + view.cards[2].titleSuffix, QString("SHIFT Heavy Usage"));
        QCOMPARE(view.cards[2].description, QString("Shift 3.6 kWh to Battery System from 3pm-5pm"));
        QCOMPARE(view.title, QString("AI Recommendations"));
        QCOMPARE(view.detailsLabel, QString("View Details"));
    }

    // In these rows the consent card takes both a lock and a summary. A lock alone is not enough,
    // so the card stays away while the first summary is loading or after it failed. The hub name
    // is trimmed, and one of blanks alone becomes a dash.
    void pageAndHeader_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<bool>("aiLocked");
        QTest::addColumn<QString>("deviceLabel");
        QTest::addColumn<bool>("consentCard");
        QTest::addColumn<QString>("error");
        QTest::newRow("data, allowed") << int(LoadState::Data) << " hub-1 " << true << false << "hub-1" << false << "";
        QTest::newRow("data, locked") << int(LoadState::Data) << "hub-1" << true << true << "hub-1" << true << "";
        QTest::newRow("loading does not flash locked")
            << int(LoadState::Loading) << "hub-1" << false << true << "hub-1" << false << "";
        QTest::newRow("no hub") << int(LoadState::Data) << "   " << false << true << "—" << false << "";
        QTest::newRow("failure keeps the card of the last summary")
            << int(LoadState::Error) << "hub-1" << true << true << "hub-1" << true
            << "Error: The service could not do this right now. Try again shortly.";
        QTest::newRow("failure before any summary")
            << int(LoadState::Error) << "hub-1" << false << true << "hub-1" << false
            << "Error: The service could not do this right now. Try again shortly.";
    }
    void pageAndHeader()
    {
        QFETCH(int, page);
        QFETCH(QString, hub);
        QFETCH(bool, hasSummary);
        QFETCH(bool, aiLocked);
        const DeviceSummary summary = summaryWith(QJsonObject{});
        // Each row passes the same technical error text. Only the Error rows may show a message,
        // and then in plain words without the status code. The page travels as an int in the table
        // and is cast back here.
        const AiRecommendationsView view = buildView(
            {shown(LoadState::Value(page), hub, hasSummary ? &summary : nullptr,
                   "ApiError [bad response]: The server responded with status code 503."),
             aiLocked},
            at(12, 0));
        QCOMPARE(view.page, LoadState::Value(page));
        // QTEST compares with the column of that name in the current row, so these three need no
        // QFETCH.
        QTEST(view.deviceLabel, "deviceLabel");
        QTEST(view.consentRequired, "consentCard");
        QTEST(view.errorMessage, "error");
        // Cards show with data, and after a failure only from a summary kept, marked so.
        QCOMPARE(view.figures, page == LoadState::Data || (page == LoadState::Error && hasSummary));
        QCOMPARE(view.noticeText.isEmpty(), !(page == LoadState::Error && hasSummary));
    }
};

QTEST_GUILESS_MAIN(TestAiRecommendationsView)
#include "tst_ai_recommendations_view.moc"
