/*
 * Checks which of its three states the splash shows for a given session, and the exact wording of
 * the splash and the terms page. The session cases are rows of three inputs followed by three
 * expected flags; the terms are checked both as a list of lines and as one joined text, which must
 * agree.
 */
#include <QtTest>

#include "features/account/terms_model.h"
#include "features/account/splash_view.h"

// The splash's rules and the fixed texts of the other account pages (where
// things sit is checked on the screens themselves, tst_account_pages_ui).
class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    // In each row exactly one of the three expected flags is true, so the spinner text, the
    // signed-in state and the entry buttons exclude one another.
    void sessionView_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("entry");
        QTest::newRow("restoring") << true << false << false << true << false << false;
        QTest::newRow("signed out") << false << true << false << false << false << true;
        QTest::newRow("signed in") << false << true << true << false << true << false;
        // A failed sign-in keeps the signed-out value before it.
        QTest::newRow("error after signed out") << false << true << false << false << false << true;
    }
    void sessionView()
    {
        QFETCH(bool, loading);
        QFETCH(bool, hasValue);
        QFETCH(bool, authenticated);
        QFETCH(bool, restoring);
        QFETCH(bool, signedIn);
        QFETCH(bool, entry);
        // The braces fill the fields by position, and all three are bool, so a changed field order
        // would still compile and mix up the cases.
        const splash::SplashView view = splash::buildView({loading, hasValue, authenticated});
        QCOMPARE(view.restoring, restoring);
        QCOMPARE(view.signedIn, signedIn);
        QCOMPARE(view.showEntryButtons, entry);
        // The fixed wording is part of every view.
        QCOMPARE(view.brand, QString("KELVORA"));
        QCOMPARE(view.tagline, QString("SOLAR \u00B7 STORAGE \u00B7 GRID\nONE HUB, ONE CONSOLE"));
        QCOMPARE(view.restoringText, QString("Restoring session..."));
        QCOMPARE(view.signInLabel, QString("Sign In"));
        QCOMPARE(view.registerLabel, QString("Register"));
        QCOMPARE(view.footer, QString("AI - IOT - MULTI-ROLLUP BLOCKCHAIN"));
    }

    void termsText()
    {
        const QStringList &lines = terms::termsLines();
        QCOMPARE(lines.size(), 24);
        const QString text = terms::termsText();
        QVERIFY(text.endsWith("Replace with final legal copy.\n"));
        QCOMPARE(text.count('\n'), 24);
        // Every line ends in a line feed, the last one too, so splitting gives 25 parts with an
        // empty one at the end; mid drops it before the comparison.
        QCOMPARE(text.split('\n').mid(0, 24), lines);
        QCOMPARE(lines.at(0), QString("Kelvora \u2014 Terms of Service (Preview)"));
        QVERIFY(lines.at(18).startsWith(QString("Kelvora is provided \u201Cas is\u201D without warranties.")));
        // After the title each section takes a heading, a body line and a blank, hence the step of
        // three. The indexes count from 0, while the failure message adds 1 to give the line
        // number.
        for (int blank : {1, 4, 7, 10, 13, 16, 19, 22})
            QVERIFY2(lines.at(blank).isEmpty(), qPrintable(QString::number(blank + 1)));
        // Headings start at index 2 and come every three lines, so the fourth is at 2 + 3 * 3 =
        // 11.
        QCOMPARE(lines.at(11), QString("4. Consent & Control"));
    }
};

QTEST_GUILESS_MAIN(TestSplash)
#include "tst_splash.moc"
