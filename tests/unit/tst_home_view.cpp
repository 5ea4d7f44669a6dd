/*
 * Feeds hand-built device summaries, an optional oracle summary and a load state through the home
 * page's view builder and compares the resulting texts, colours and flags with fixed expectations.
 * Time is measured from one constant clock, so ages and limits come out the same on every run. The
 * usual path is summaryWith, then dataView, then buildView, while factsOfASummary stops one step
 * earlier at readFacts. Table-driven slots take their rows from the slot of the same name ending
 * in _data. Cards are reached by position, so a change in their order breaks several tests at
 * once: 0 is surplus, 1 events, 2 energy, 3 policy.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "app/look.h"
#include "features/home/home_view.h"
#include "support/shown.h"

using namespace home;

namespace {

// Noon UTC leaves hours of the same day before it, so samples placed minutes earlier still fall on
// that date. It has no milliseconds, which lets times survive the whole-second ISO text made by
// isoAgo without loss.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// ISO text of the instant `secs` seconds before now (negative: ahead).
QString isoAgo(qint64 secs)
{
    // Qt::ISODate writes whole seconds and, for a UTC time, a trailing Z, so the text names the
    // same instant in any local time zone.
    return kNow.addSecs(-secs).toString(Qt::ISODate);
}

// Builds the smallest summary that counts as live: status active and a sample 5 seconds old. Tests
// that vary only the payload, consent or KPIs start from it, so age and status do not disturb
// their result.
DeviceSummary summaryWith(const QJsonObject &payload)
{
    DeviceSummary s;
    s.deviceStatus = "active";
    s.latest = QJsonObject{{"ts", isoAgo(5)}, {"payload", payload}};
    return s;
}

// Covers the ordinary case of a loaded page with a hub. Tests that need another load state, a
// blank hub id or no summary call buildView themselves. The summary travels by address, and a
// temporary passed here lives until the caller's full expression ends, so
// dataView(summaryWith(...)) is valid.
HomeView dataView(const DeviceSummary &summary, const std::optional<RwaSummary> &oracle = std::nullopt)
{
    return buildView({shown(LoadState::Data, "hub-1", &summary), oracle}, kNow);
}

// QColor::fromRgb ignores the alpha part of the QRgb and gives an opaque colour, so the opacity
// has to be set afterwards.
QColor alpha(QRgb rgb, qreal a)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(a);
    return c;
}

} // namespace

// Qt Test runs each private slot as a test and calls the matching _data slot first, then the test
// once per row. Values in a row must follow the order and exact types of the addColumn calls, and
// QFETCH finds them by column name, so a renamed column must be renamed in both slots.
class TestHomeView : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix what live needs: a hub id that is not blank, a status that reads "active" after
    // trimming and lower-casing, and a time at most 300 seconds old. The limit is inclusive, which
    // is why 300 and 301 stand side by side. A time ahead of the clock still counts as fresh.
    void live_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QJsonValue>("sampleTs");   // "ts" of "latest"; undefined: no "latest"
        QTest::addColumn<QString>("lastSeen");      // empty: absent
        QTest::addColumn<bool>("live");
        QTest::newRow("300 s old is live") << "hub-1" << "Active" << QJsonValue(isoAgo(300)) << "" << true;
        QTest::newRow("301 s old is offline") << "hub-1" << "Active" << QJsonValue(isoAgo(301)) << "" << false;
        QTest::newRow("status trimmed and lower-cased") << "hub-1"
                                                        << " ACTIVE " << QJsonValue(isoAgo(10)) << "" << true;
        QTest::newRow("idle never live") << "hub-1" << "idle" << QJsonValue(isoAgo(10)) << isoAgo(10) << false;
        QTest::newRow("a minute ahead is live") << "hub-1" << "active" << QJsonValue(isoAgo(-60)) << "" << true;
        QTest::newRow("no hub never live") << "  " << "active" << QJsonValue(isoAgo(10)) << "" << false;
        // The sample's own time decides whenever it can be read. Here it is 400 seconds old and
        // the last-seen time only 5, and the hub is still offline, so the fresher of the two is
        // not simply taken.
        QTest::newRow("sample wins over last seen") << "hub-1"
                                                    << "active" << QJsonValue(isoAgo(400)) << isoAgo(5) << false;
        // As Unix seconds this number is exactly kNow. If numbers were accepted as times, the next
        // row would be live too; its false result shows that the stale last-seen time, 900 seconds
        // old, was used instead.
        QTest::newRow("numeric ts falls back to last seen")
            << "hub-1" << "active" << QJsonValue(1773144000) << isoAgo(20) << true;
        QTest::newRow("numeric ts, stale last seen")
            << "hub-1" << "active" << QJsonValue(1773144000) << isoAgo(900) << false;
        QTest::newRow("no times at all") << "hub-1" << "active" << QJsonValue(QJsonValue::Undefined) << "" << false;
    }
    void live()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, status);
        QFETCH(QJsonValue, sampleTs);
        QFETCH(QString, lastSeen);
        QFETCH(bool, live);
        DeviceSummary s;
        s.deviceStatus = status;
        // Leaving "latest" out altogether differs from storing a "ts" that cannot be read; the
        // last row needs the former, with no time of either kind.
        if (!sampleTs.isUndefined())
            s.latest = QJsonObject{{"ts", sampleTs}};
        if (!lastSeen.isEmpty())
            s.lastSeenTs = lastSeen;
        // Calls buildView directly because the hub id is one of the varied inputs, which dataView
        // would fix to "hub-1".
        const HomeView v = buildView({shown(LoadState::Data, deviceId, &s), std::nullopt}, kNow);
        QCOMPARE(v.live, live);
        QCOMPARE(v.pillText, live ? QString("LIVE") : QString("Offline"));
    }

    // Three texts come from two times: "Updated" follows the sample's "ts", while "Last seen" and
    // the oracle age both follow lastSeenTs. No oracle summary is passed, so the oracle age does
    // not depend on one.
    void timeLines_data()
    {
        QTest::addColumn<QJsonValue>("sampleTs");
        QTest::addColumn<QString>("lastSeen");
        QTest::addColumn<QString>("lastSeenText");
        QTest::addColumn<QString>("updatedText");
        QTest::addColumn<QString>("oracleAge");
        QTest::newRow("recent") << QJsonValue(isoAgo(42)) << isoAgo(42) << "Last seen: 42s ago"
                                << "Updated 42s ago • Pull to Refresh" << "0 mins ago";
        // Ages are cut down, not rounded: 239 seconds is 3 minutes 59 and shows as 3m. The two
        // times differ on purpose here, so a mix-up of the sample and last-seen times would show.
        QTest::newRow("minutes") << QJsonValue(isoAgo(239)) << isoAgo(720) << "Last seen: 12m ago"
                                 << "Updated 3m ago • Pull to Refresh" << "12 mins ago";
        // 7500 seconds is 2 hours 5 minutes. The last-seen text moves to hours and drops the rest,
        // while the oracle age stays in minutes however large: 7500 / 60 = 125.
        QTest::newRow("hours") << QJsonValue(isoAgo(3660)) << isoAgo(7500) << "Last seen: 2h ago"
                               << "Updated 1h ago • Pull to Refresh" << "125 mins ago";
        // Times ahead of the clock never give negative ages. The last-seen text becomes "Just
        // now", and the other two stop at zero.
        QTest::newRow("ahead of the clock") << QJsonValue(isoAgo(-30)) << isoAgo(-300) << "Last seen: Just now"
                                            << "Updated 0s ago • Pull to Refresh" << "0 mins ago";
        QTest::newRow("numeric ts is ignored") << QJsonValue(1773144000) << isoAgo(20) << "Last seen: 20s ago"
                                               << "Updated — • Pull to Refresh" << "0 mins ago";
        // Digits inside a string are no better than a JSON number: only ISO text is read as a
        // time, and an unreadable one gives a dash instead of an age.
        QTest::newRow("unparseable last seen") << QJsonValue("later") << "1773144000" << "Last seen: —"
                                               << "Updated — • Pull to Refresh" << "—";
    }
    void timeLines()
    {
        QFETCH(QJsonValue, sampleTs);
        QFETCH(QString, lastSeen);
        QFETCH(QString, lastSeenText);
        QFETCH(QString, updatedText);
        QFETCH(QString, oracleAge);
        DeviceSummary s;
        s.latest = QJsonObject{{"ts", sampleTs}};
        s.lastSeenTs = lastSeen;
        const HomeView v = dataView(s);
        QCOMPARE(v.lastSeenText, lastSeenText);
        QCOMPARE(v.updatedText, updatedText);
        QCOMPARE(v.oracleAgeText, oracleAge);
    }

    // Surplus is export_w when that is a number, and otherwise pv_w minus power_w when both are
    // numbers. Numeric text is not converted. If neither way works, the card shows a dash behind a
    // plus sign.
    void surplus_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("value");
        // A measured export keeps its sign even though pv_w and power_w would give +1800, so
        // negative values, meaning no surplus, reach the card.
        QTest::newRow("export as given") << QJsonObject{{"export_w", -150}, {"pv_w", 3000}, {"power_w", 1200}}
                                         << "-150 W";
        QTest::newRow("pv minus power") << QJsonObject{{"pv_w", 3000}, {"power_w", 1200}} << "+1800 W";
        // The difference is 500 - 1200 = -700, but a calculated surplus is held at zero. Only a
        // given export_w may be negative.
        QTest::newRow("pv below power") << QJsonObject{{"pv_w", 500}, {"power_w", 1200}} << "+0 W";
        QTest::newRow("pv alone") << QJsonObject{{"pv_w", 3000}} << "+— W";
        QTest::newRow("export text falls back")
            << QJsonObject{{"export_w", "1500"}, {"pv_w", 3000}, {"power_w", 1200}} << "+1800 W";
        QTest::newRow("export text alone") << QJsonObject{{"export_w", "1500"}} << "+— W";
        QTest::newRow("pv as text") << QJsonObject{{"pv_w", "3000"}, {"power_w", 1200}} << "+— W";
    }
    void surplus()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QString, value);
        QCOMPARE(dataView(summaryWith(payload)).cards.at(0).value, value);
    }

    // An array in place of the payload must not make the reader fall back to the object around it:
    // the export_w of 900 beside it stays unused, and the policy card keeps its default word.
    void payloadNotAnObject()
    {
        DeviceSummary s;
        s.latest = QJsonObject{{"payload", QJsonArray{1, 2}}, {"export_w", 900}};
        const HomeView v = dataView(s);
        QCOMPARE(v.cards.at(0).value, QString("+— W"));
        QCOMPARE(v.cards.at(3).value, QString("Normal"));
    }

    // The count is shown much as the server sent it: whole numbers without grouping or exponent,
    // fractions kept, text with its blanks, booleans as words. Null and a missing key both give a
    // dash.
    void events_data()
    {
        QTest::addColumn<QJsonObject>("kpis");
        QTest::addColumn<QString>("value");
        QTest::newRow("integer") << QJsonObject{{"events_24h", 7}} << "7";
        QTest::newRow("large integer") << QJsonObject{{"events_24h", 1234567}} << "1234567";
        QTest::newRow("fraction") << QJsonObject{{"events_24h", 3.5}} << "3.5";
        QTest::newRow("text unchanged") << QJsonObject{{"events_24h", " 12 "}} << " 12 ";
        QTest::newRow("boolean") << QJsonObject{{"events_24h", true}} << "true";
        QTest::newRow("null") << QJsonObject{{"events_24h", QJsonValue::Null}} << "—";
        QTest::newRow("absent") << QJsonObject{} << "—";
    }
    void events()
    {
        QFETCH(QJsonObject, kpis);
        QFETCH(QString, value);
        DeviceSummary s = summaryWith({});
        s.kpis = kpis;
        QCOMPARE(dataView(s).cards.at(1).value, value);
    }

    // Consent has three states, and only a real JSON boolean leads out of the unknown one. The
    // text "true" stays unknown, so a loosely typed answer is not shown as consent given.
    void consent_data()
    {
        QTest::addColumn<QJsonObject>("consent");
        QTest::addColumn<std::optional<bool>>("state");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("icon");
        // Unknown consent shares one look, white at 55 percent opacity, across the three rows that
        // use it; the known states use their own colour at 90 percent.
        const QColor unknown = alpha(qRgb(255, 255, 255), 0.55);
        const std::optional<bool> none;
        QTest::newRow("granted") << QJsonObject{{"allowed", true}} << std::optional<bool>(true) << "Granted"
                                 << alpha(AppColors::kCyan, 0.9) << "check_circle";
        QTest::newRow("denied") << QJsonObject{{"allowed", false}} << std::optional<bool>(false) << "Denied"
                                << alpha(AppColors::kFailure, 0.9) << "cancel_circle";
        QTest::newRow("text true") << QJsonObject{{"allowed", "true"}} << none << "—" << unknown << "help_circle";
        QTest::newRow("null") << QJsonObject{{"allowed", QJsonValue::Null}} << none << "—" << unknown << "help_circle";
        QTest::newRow("absent") << QJsonObject{} << none << "—" << unknown << "help_circle";
    }
    void consent()
    {
        QFETCH(QJsonObject, consent);
        QFETCH(std::optional<bool>, state);
        QFETCH(QString, word);
        QFETCH(QColor, color);
        QFETCH(QString, icon);
        DeviceSummary s = summaryWith({});
        s.consent = consent;
        const HomeView v = dataView(s);
        QCOMPARE(v.consent, state);
        QCOMPARE(v.consentValue, word);
        QCOMPARE(v.consentColor, color);
        QCOMPARE(v.consentIcon, icon);
        // An empty optional compares unequal to true, so unknown consent expects no glow without a
        // case of its own.
        QCOMPARE(v.consentGlow, state == true); // only granted consent glows
    }

    // The policy word and the advice text are chosen from the same payload but by different rules,
    // so each row states both. A row with an action but no surplus can therefore name a policy and
    // still show the general text.
    void policyAndText_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("text");
        // The fallback when the payload yields neither a surplus nor a battery level and there is
        // no energy total for today.
        const QString pullText = "Optimization is active. Pull to refresh to update live conditions.";
        // The energy in the sentence is the surplus held for two hours: 1500 W x 2 h = 3.0 kWh.
        // The action is matched without regard to case.
        QTest::newRow("sell with 1500 W")
            << QJsonObject{{"ai_action", "SELL"}, {"export_w", 1500}} << "Sell Excess Power"
            << "Sell 3.0 kWh surplus energy over the next 2 hours at optimal grid demand.";
        QTest::newRow("empty effective falls to action")
            << QJsonObject{{"ai_action_effective", ""}, {"ai_action", "Store"}} << "Store Excess Power" << pullText;
        // The effective action replaces the plain one in both results, so "sell" leaves no trace.
        // The figure is 250 W x 2 h = 0.5 kWh.
        QTest::newRow("effective wins")
            << QJsonObject{{"ai_action_effective", "shift_loads"}, {"ai_action", "sell"}, {"export_w", 250}}
            << "Shift Excess Power" << "Shift flexible loads over the next 2 hours to use 0.5 kWh of surplus energy.";
        // A number in ai_action_effective counts as missing, just like empty text, so ai_action is
        // tried next. "charge" and "Store" lead to the same policy word.
        QTest::newRow("effective not text")
            << QJsonObject{{"ai_action_effective", 5}, {"ai_action", "charge"}} << "Store Excess Power" << pullText;
        QTest::newRow("action not text") << QJsonObject{{"ai_action", 1}} << "Normal" << pullText;
        QTest::newRow("both absent") << QJsonObject{} << "Normal" << pullText;
        // An action need not equal a known word: finding "export" inside a longer text is enough
        // to give the sell policy.
        QTest::newRow("hold and export") << QJsonObject{{"ai_action", "hold+export"}} << "Sell Excess Power"
                                         << pullText;
        // An action that matches no known policy is shown as sent. The surplus of 2000 - 500 =
        // 1500 W still changes the advice, but to a sentence that promises no amount.
        QTest::newRow("unmatched action with surplus")
            << QJsonObject{{"ai_action", "Balance"}, {"pv_w", 2000}, {"power_w", 500}} << "Balance"
            << "Optimize surplus energy over the next 2 hours based on live conditions.";
        // A numeric battery level is enough to leave the fallback text even with no surplus and no
        // action. The next row has the same level as text, which is not read as a number.
        QTest::newRow("battery without surplus")
            << QJsonObject{{"battery_soc", 64}} << "Normal"
            << "Optimization is active. Monitoring surplus, price signals, and battery reserve.";
        QTest::newRow("battery as text does not count")
            << QJsonObject{{"battery_soc", "64"}} << "Normal" << pullText;
    }
    void policyAndText()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QString, policy);
        QFETCH(QString, text);
        const HomeView v = dataView(summaryWith(payload));
        QCOMPARE(v.cards.at(3).value, policy);
        QCOMPARE(v.aiText, text);
    }

    void energyCard()
    {
        DeviceSummary s = summaryWith({});
        // Two samples 20 minutes apart, ending 10 minutes before a noon "now": always today.
        s.traces = QJsonObject{{"export_w", QJsonObject{{"ts", QJsonArray{isoAgo(1800), isoAgo(600)}},
                                                         {"values", QJsonArray{1000, 1000}}}}};
        HomeView v = dataView(s);
        QCOMPARE(v.cards.at(2).value, QString("0.3 kWh"));
        QCOMPARE(v.aiText, QString("Optimization is active. Tracking today\u2019s energy profile and updating "
                                   "recommendations."));
        // One sample spans no time, so there is no energy to add up. The card then shows a dash,
        // which differs from a measured zero.
        s.traces
            = QJsonObject{{"export_w", QJsonObject{{"ts", QJsonArray{isoAgo(600)}}, {"values", QJsonArray{1000}}}}};
        QCOMPARE(dataView(s).cards.at(2).value, QString("— kWh"));
    }

    // What the page reads of a summary, before any of it is worded: every
    // fact from a full summary, none from an empty one.
    void factsOfASummary()
    {
        DeviceSummary s = summaryWith({{"export_w", 1200}, {"battery_soc", 64}, {"ai_action", "sell_excess"}});
        s.lastSeenTs = isoAgo(30);
        s.consent = QJsonObject{{"allowed", false}};
        s.kpis = QJsonObject{{"events_24h", 7}};
        s.traces = QJsonObject{{"export_w", QJsonObject{{"ts", QJsonArray{isoAgo(1800), isoAgo(600)}},
                                                         {"values", QJsonArray{1000, 1000}}}}};
        const HomeFacts facts = readFacts(s, kNow);
        QCOMPARE(facts.status, QString("active"));
        QCOMPARE(facts.lastSeen, kNow.addSecs(-30));
        QCOMPARE(facts.sample, kNow.addSecs(-5));
        QCOMPARE(facts.consent, std::optional<bool>(false));
        QCOMPARE(facts.surplusW, std::optional<double>(1200));
        QCOMPARE(facts.batteryPct, std::optional<double>(64));
        // The expected value is 1/3 kWh, which has no exact binary form, so it is compared within
        // a small tolerance. The optional is tested first because reading an empty one is
        // undefined.
        QVERIFY(facts.kwhToday && qAbs(*facts.kwhToday - 1.0 / 3) < 1e-9);
        QCOMPARE(facts.aiAction, QString("sell_excess"));
        QCOMPARE(facts.events24h, QJsonValue(7));
        QVERIFY(!facts.neverReported);

        // A default summary must give empty optionals, not zeros, since a zero would later be
        // worded as a real reading.
        const HomeFacts none = readFacts(DeviceSummary{}, kNow);
        QVERIFY(!none.lastSeen && !none.sample && !none.consent && !none.surplusW && !none.batteryPct
                && !none.kwhToday);
        QVERIFY(none.aiAction.isEmpty());
        QVERIFY(none.neverReported);
    }

    // Other tests index the cards by number without checking the size, so this one pins the count,
    // the order and the fixed words. The size is compared first, because a failed QCOMPARE leaves
    // the slot before the indexing below.
    void cardsInOrder()
    {
        const HomeView v = dataView(summaryWith({}));
        QCOMPARE(v.cards.size(), 4);
        const QStringList titles{v.cards[0].title, v.cards[1].title, v.cards[2].title, v.cards[3].title};
        QCOMPARE(titles, (QStringList{"Current Power", "Events 24h", "Estimated", "Active Policy"}));
        const QStringList subtitles{v.cards[0].subtitle, v.cards[1].subtitle, v.cards[2].subtitle, v.cards[3].subtitle};
        QCOMPARE(subtitles, (QStringList{"Surplus", "", "kWh Today", ""}));
        const QStringList footers{v.cards[0].footer, v.cards[1].footer, v.cards[2].footer, v.cards[3].footer};
        QCOMPARE(footers, (QStringList{"", "Confirm", "", ""}));
        QVERIFY(v.cards[3].compactValue && !v.cards[0].compactValue);
    }

    // The oracle address comes first: when it is blank the status is "Awaiting oracle link"
    // whatever the flags say. Otherwise ready outranks registered, and neither gives Pending.
    void oracleCard_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("wallet"); // "<none>": absent
        QTest::addColumn<QString>("nextAction");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("beneficiary");
        QTest::addColumn<QString>("next");
        const QString addr = "0x9fA3b2C4d5E6f708192a3B4c5D6e7F8091a2B3c4";
        // Long addresses are cut to their first six and last four characters. The 12-character
        // wallet of the next row stays whole, as cutting it would save almost nothing.
        QTest::newRow("ready and registered") << addr << true << true << "0x1234567890abcdef" << "none"
                                              << "0x9fA3...B3c4   Ready" << "Beneficiary 0x1234...cdef" << "Next: none";
        QTest::newRow("registered only") << addr << true << false << "0x1234567890" << "set_reference_price"
                                         << "0x9fA3...B3c4   Registered" << "Beneficiary 0x1234567890"
                                         << "Next: set reference price";
        // Blanks around an address are trimmed before it is shown. An absent wallet and, in the
        // next row, a blank one give the same "not set" text.
        QTest::newRow("neither") << " 0xshort " << false << false << "<none>" << "register_oracle"
                                 << "0xshort   Pending" << "Beneficiary wallet not set" << "Next: register oracle";
        QTest::newRow("no oracle address") << "  " << true << true << "   " << "" << "Awaiting oracle link"
                                           << "Beneficiary wallet not set" << "Next —";
    }
    void oracleCard()
    {
        QFETCH(QString, oracle);
        QFETCH(bool, registered);
        QFETCH(bool, ready);
        QFETCH(QString, wallet);
        QFETCH(QString, nextAction);
        QFETCH(QString, status);
        QFETCH(QString, beneficiary);
        QFETCH(QString, next);
        RwaSummary r;
        r.oracle = oracle;
        r.oracleRegistered = registered;
        r.oracleReady = ready;
        // The marker keeps an absent wallet apart from a blank one, which a plain QString column
        // could not do.
        if (wallet != "<none>")
            r.beneficiaryWallet = wallet;
        r.nextAction = nextAction;
        // Three decimals go in so that the single decimal of the balance text, 12.3, is shown to
        // be formatting and not the input.
        r.ekwhBalance.display = 12.345;
        // The price text depends on whether a reference price is set. It is tied to ready here
        // only to cover both wordings without another column.
        r.referencePrice.isSet = ready;
        const HomeView v = dataView(summaryWith({}), r);
        QCOMPARE(v.oracleStatusText, status);
        QCOMPARE(v.beneficiaryText, beneficiary);
        QCOMPARE(v.nextActionText, next);
        QCOMPARE(v.balanceText, QString("12.3 eKWH"));
        QCOMPARE(v.priceText, ready ? QString("Price ready") : QString("Price pending"));
    }

    // No hub on the account: one card saying what to do, no made-up figures.
    void noHubShowsWhatToDoInsteadOfFigures()
    {
        // A missing hub is a loaded page with an empty id and a null summary, not an error, so the
        // load state stays Data.
        const HomeView v = buildView({shown(LoadState::Data, QString(), nullptr), std::nullopt}, kNow);
        QVERIFY(v.noHub);
        QVERIFY(!v.figures);
        QCOMPARE(v.deviceText, QString("Device: —"));
        QCOMPARE(v.pillText, QString("No hub"));
        QCOMPARE(v.noHubTitle, QString("No hub on this account yet"));
        QVERIFY(v.cards.isEmpty());
        QVERIFY(v.aiText.isEmpty());
    }

    // What stands over the figures, and whether they are drawn as last known.
    void notices_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("status");
        // An int column is needed for the -1 marker; any value from 0 up is turned into a
        // last-seen time that many seconds before kNow.
        QTest::addColumn<int>("reportedSecsAgo"); // -1: never
        QTest::addColumn<bool>("figures");
        QTest::addColumn<bool>("lastKnown");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("pill");
        const int data = LoadState::Data;
        const int error = LoadState::Error;
        QTest::newRow("live") << data << "active" << 20 << true << false << "" << "LIVE";
        // 7300 seconds is 2 hours 1 minute 40, shown as 2 h. The expected clock time is converted
        // to local time just as the page shows it, so the row passes in any time zone.
        QTest::newRow("silent for two hours")
            << data << "active" << 7300 << true << true
            << "Hub offline since " + kNow.addSecs(-7300).toLocalTime().toString("HH:mm") + " (2 h)"
            << "Offline";
        // The report is only 20 seconds old, so the status alone makes the hub offline. Its
        // figures stay visible but are marked as last known.
        QTest::newRow("not active, fresh report")
            << data << "inactive" << 20 << true << true
            << "Hub offline since " + kNow.addSecs(-20).toLocalTime().toString("HH:mm") + " (20 s)"
            << "Offline";
        QTest::newRow("never reported") << data << "registered" << -1 << false << false
                                        << "Waiting for the hub's first report" << "Offline";
        // The hub itself would count as live, but after a failed fetch that can no longer be
        // claimed. The kept figures stay, and the notice gives the time they date from.
        QTest::newRow("kept after a failed fetch")
            << error << "active" << 20 << true << true
            << "Last known figures from " + kNow.addSecs(-20).toLocalTime().toString("HH:mm") << "No connection";
    }
    void notices()
    {
        QFETCH(int, page);
        QFETCH(QString, status);
        QFETCH(int, reportedSecsAgo);
        DeviceSummary s;
        s.deviceStatus = status;
        // Leaving both the sample and the last-seen time unset is what makes the summary one that
        // never reported, so the view has no figures to draw.
        if (reportedSecsAgo >= 0) {
            s.latest = QJsonObject{{"export_w", 500}};
            s.lastSeenTs = isoAgo(reportedSecsAgo);
        }
        // The page state travels through the table as an int and is turned back into the enum
        // here. The error text is passed for every row, also those in the Data state, which must
        // not react to it.
        const HomeView v = buildView(
            {shown(LoadState::Value(page), "hub-1", &s, "ApiError [connection error]: refused"), std::nullopt}, kNow);
        QTEST(v.figures, "figures");
        QTEST(v.lastKnown, "lastKnown");
        QTEST(v.noticeText, "notice");
        QTEST(v.pillText, "pill");
        // Cards and figures go together: a view without figures must not carry leftover cards.
        QCOMPARE(v.cards.isEmpty(), !v.figures);
    }

    // Loading and error keep the hub's label but never claim it is live.
    void loadingAndErrorHeader()
    {
        const DeviceSummary live = summaryWith({{"export_w", 500}});
        // Shows first that this summary is live once loaded, so the false results below can only
        // come from the load state and not from a stale sample or a wrong status.
        QVERIFY(dataView(live).live);
        const HomeView loading = buildView({shown(LoadState::Loading, " hub-1 ", &live), std::nullopt}, kNow);
        QCOMPARE(loading.deviceText, QString("Device: hub-1"));
        QCOMPARE(loading.pillText, QString("Offline"));
        QVERIFY(!loading.live);
        const HomeView failed =
            buildView({shown(LoadState::Error, "hub-1", &live, "ApiError [bad response]: status 403", true),
                       std::nullopt},
                      kNow);
        // A server that answered with an error status gives "Offline", unlike the refused
        // connection in notices, which gives "No connection". The message is fixed wording; the
        // raw error text does not reach the user.
        QCOMPARE(failed.pillText, QString("Offline"));
        QVERIFY(!failed.live);
        QCOMPARE(failed.errorMessage,
                 QString("Live backend data is unavailable right now. The node can still be paired locally."));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QColor works without one. The
// .moc include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHomeView)
#include "tst_home_view.moc"
