/*
 * Checks the functions behind the two consent pages by feeding them plain inputs and comparing the
 * view structs they return. Most tests come in pairs: a _data() function fills a table of inputs
 * and expected results, and the slot of the same name runs once per row. Report times pass through
 * parseTime() before they reach buildView(), so parsing and age wording are tested together. The
 * current time is always passed in, which keeps the results independent of the real clock. No
 * state is shared between tests beyond the constants at the top.
 */
#include <QtTest>

#include "app/look.h"
#include "features/consent/change_consent_view.h"
#include "features/consent/consent_logic.h"
#include "features/consent/consent_privacy_view.h"

#include <optional>

using OptBool = std::optional<bool>;
// Lets QTest store the optional in a table column and QFETCH read it back. The macro must stand
// outside any namespace, so it comes before the anonymous one.
Q_DECLARE_METATYPE(OptBool)

namespace {

// Fixed in UTC so that the ages worked out from the report times ending in Z do not depend on the
// machine's time zone.
const QDateTime kNow(QDate(2025, 6, 21), QTime(12, 30), QTimeZone::utc());
const QString kGrantedText = QString::fromUtf8(
    "You have granted explicit consent to Kelvora\u2019s AI optimization and control of your energy devices.");
const QString kRevokedText =
    QStringLiteral("AI optimization is currently disabled. You can opt in again at any time from this screen.");
const QColor kCyan85 = QColor::fromRgbF(0x21 / 255.0, 0xD4 / 255.0, 1.0, 0.85);
const QColor kRed85 = QColor::fromRgbF(1.0, 0x5C / 255.0, 0x5C / 255.0, 0.85);

// rgb() leaves out the alpha, so the colour channels are compared exactly and the alpha on its
// own. QColor stores alpha as an integer, so 0.85 may not come back exactly; the 0.01 margin
// allows for that.
bool sameColour(const QColor &a, const QColor &b)
{
    return a.rgb() == b.rgb() && qAbs(a.alphaF() - b.alphaF()) < 0.01;
}

} // namespace

// The two pages' pure rules: what Consent & Privacy shows for each consent
// state, how old the hub's report reads, and what Change Consent offers.
class TestConsentView : public QObject
{
    Q_OBJECT
private slots:
    // Consent has three states but the page shows only two: an empty optional must give the same
    // pill, icon and paragraph as an explicit false.
    void privacyPage_data()
    {
        QTest::addColumn<OptBool>("allowed");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("paragraph");

        QTest::newRow("granted") << OptBool(true) << true << "Access Granted" << "verified" << kGrantedText;
        QTest::newRow("revoked") << OptBool(false) << false << "Access Revoked" << "block" << kRevokedText;
        // Before the first summary (or without an "allowed" entry): not granted, no loading state.
        QTest::newRow("not known yet") << OptBool() << false << "Access Revoked" << "block" << kRevokedText;
    }
    void privacyPage()
    {
        QFETCH(OptBool, allowed);
        QFETCH(bool, granted);
        QFETCH(QString, pill);
        QFETCH(QString, icon);
        QFETCH(QString, paragraph);
        // The empty second field stands for no report time, which is why ageText is expected to be
        // empty below.
        const consent::ConsentPrivacyView view = consent::buildView({allowed, std::nullopt}, kNow);
        QCOMPARE(view.granted, granted);
        QCOMPARE(view.pillText, pill);
        QCOMPARE(view.pillIcon, icon);
        QCOMPARE(view.paragraph, paragraph);
        QVERIFY2(sameColour(view.statusColor, granted ? kCyan85 : kRed85),
                 qPrintable(view.statusColor.name(QColor::HexArgb)));
        QCOMPARE(view.ageText, QString());
        QCOMPARE(view.title, QStringLiteral("Consent & Privacy"));
        QCOMPARE(view.changeLabel, QStringLiteral("Change Consent"));
        QCOMPARE(view.infoText,
                 QStringLiteral("Granting consent allows AI to optimize the flow of energy in real-time by selling, "
                                "storing, or shifting power from your solar, battery, or inverter system to maximize "
                                "efficiency and grid rewards. You can revoke access at any time."));
    }

    void reportAge_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("text");

        // A null string is turned into an empty optional by the test, while the blank row is
        // passed on as real text. Both must give no age, as must text that is not a time.
        QTest::newRow("no time") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
        QTest::newRow("not a time") << QStringLiteral("yesterday") << QString();
        QTest::newRow("this second") << QStringLiteral("2025-06-21T12:30:00Z") << "as of just now";
        // A report one minute in the future, as when two clocks differ, must not show a negative
        // age.
        QTest::newRow("ahead of the clock") << QStringLiteral("2025-06-21T12:31:00Z") << "as of just now";
        QTest::newRow("seconds") << QStringLiteral("2025-06-21T12:29:48Z") << "as of 12s ago";
        // Ages are cut down, not rounded: 59.5 s reads as 59s and never reaches a full minute. In
        // the same way 2 h 30 min reads as 2h, and four days and half an hour as 4d.
        QTest::newRow("fraction, 59.5 s") << QStringLiteral("2025-06-21T12:29:00.500Z") << "as of 59s ago";
        QTest::newRow("minutes") << QStringLiteral("2025-06-21T12:27:00Z") << "as of 3m ago";
        // 14:27 at +02:00 is 12:27 UTC, three minutes before kNow, so the offset has to be applied
        // before the times are subtracted.
        QTest::newRow("offset") << QStringLiteral("2025-06-21T14:27:00+02:00") << "as of 3m ago";
        QTest::newRow("hours") << QStringLiteral("2025-06-21T10:00:00Z") << "as of 2h ago";
        QTest::newRow("days") << QStringLiteral("2025-06-17T12:00:00Z") << "as of 4d ago";
    }
    void reportAge()
    {
        QFETCH(QString, reported);
        QFETCH(QString, text);
        // Tests isNull() and not isEmpty(), since an empty but non-null string should still go
        // through parseTime().
        const std::optional<QString> lastSeen = reported.isNull() ? std::nullopt : std::optional<QString>(reported);
        const consent::ConsentPrivacyView view = consent::buildView({true, consent::parseTime(lastSeen)}, kNow);
        QCOMPARE(view.ageText, text);
    }

    // A time without a zone is the local time.
    void localTimeAge()
    {
        // Both times are local, so their difference is 30 seconds in whatever zone the test runs.
        // Reading the text as UTC would shift the age by the zone's offset.
        const QDateTime now = QDateTime(QDate(2025, 6, 21), QTime(9, 0, 30), Qt::LocalTime);
        QCOMPARE(consent::confirmedAgo(consent::parseTime(QStringLiteral("2025-06-21T09:00:00")), now),
                 QStringLiteral("as of 30s ago"));
    }

    // What the switch shows and whether Save is offered, from the user's
    // choice (none until touched), the hub's consent and the save state.
    void changePage_data()
    {
        QTest::addColumn<OptBool>("userChoice");
        QTest::addColumn<OptBool>("hubConsent");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("label");

        // With neither a choice nor a known consent there is nothing to send, so Save is off.
        // Either one alone is enough to offer it, as the rows below show.
        QTest::newRow("nothing known") << OptBool() << OptBool() << false << false << false << "Save";
        QTest::newRow("hub granted") << OptBool() << OptBool(true) << false << true << true << "Save";
        QTest::newRow("hub revoked") << OptBool() << OptBool(false) << false << false << true << "Save";
        // The user's choice wins over the hub's value in both directions; the hub only decides the
        // switch while the choice is empty.
        QTest::newRow("user off, hub on") << OptBool(false) << OptBool(true) << false << false << true << "Save";
        QTest::newRow("user on, hub off") << OptBool(true) << OptBool(false) << false << true << true << "Save";
        QTest::newRow("user on, hub unknown") << OptBool(true) << OptBool() << false << true << true << "Save";
        // Same inputs as the row above except for saving, so the difference is due to that flag
        // alone: Save is blocked and relabelled while the switch keeps its position.
        QTest::newRow("saving") << OptBool(true) << OptBool() << true << true << false << "Saving...";
    }
    void changePage()
    {
        QFETCH(OptBool, userChoice);
        QFETCH(OptBool, hubConsent);
        QFETCH(bool, saving);
        QFETCH(bool, switchOn);
        QFETCH(bool, canSave);
        QFETCH(QString, label);
        consent::ChangeConsentInputs inputs;
        inputs.userChoice = userChoice;
        inputs.hubConsent = hubConsent;
        inputs.saving = saving;
        const consent::ChangeConsentView view = consent::buildView(inputs);
        QCOMPARE(view.switchOn, switchOn);
        QCOMPARE(view.canSave, canSave);
        QCOMPARE(view.saveLabel, label);
        QCOMPARE(view.switchLabel, QStringLiteral("Enable AI Optimization"));
        QVERIFY(!view.done);
    }

    // The thumbs-up takes the colour of what was sent, whatever the switch shows now.
    void doneThumb_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<OptBool>("userChoiceNow");
        QTest::addColumn<QColor>("colour");
        // In both rows the switch now stands opposite to what was sent, so a thumb coloured from
        // userChoice would fail. The expected colours are opaque, unlike the 85% ones of the
        // privacy page.
        QTest::newRow("granted, switch turned off since") << true << OptBool(false) << QColor(0xFF21D4FF);
        QTest::newRow("revoked, switch turned on since") << false << OptBool(true) << QColor(0xFFFF5C5C);
    }
    void doneThumb()
    {
        QFETCH(bool, sent);
        QFETCH(OptBool, userChoiceNow);
        QFETCH(QColor, colour);
        consent::ChangeConsentInputs inputs;
        inputs.done = true;
        // saving is still set together with done, and the page must then offer no second save.
        inputs.saving = true;
        inputs.sentValue = sent;
        inputs.userChoice = userChoiceNow;
        const consent::ChangeConsentView view = consent::buildView(inputs);
        QVERIFY(view.done);
        QVERIFY(!view.canSave);
        QCOMPARE(view.thumbColor, colour);
        QCOMPARE(view.doneText, QStringLiteral("Consent Updated"));
    }

    // Pins both strings letter by letter, so a change of wording in reasonFor() cannot slip
    // through unnoticed.
    void reasons()
    {
        QCOMPARE(consent::reasonFor(true), QStringLiteral("user_opt_in"));
        QCOMPARE(consent::reasonFor(false), QStringLiteral("user_revoked"));
    }
};

// Runs without any application object, which is enough as long as the tests only call plain
// functions. A test that needs an event loop would need another main macro.
QTEST_APPLESS_MAIN(TestConsentView)
#include "tst_consent_view.moc"
