#include <QtTest>

#include "features/account/terms_model.h"
#include "features/account/splash_logic.h"

// The splash's rules and the fixed texts of the other account pages.
class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    void pillWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("pill");
        QTest::newRow("300 clamps up") << 300.0 << 280.0;
        QTest::newRow("400") << 400.0 << 312.0;
        QTest::newRow("500 clamps down") << 500.0 << 340.0;
        QTest::newRow("1280") << 1280.0 << 340.0;
    }
    void pillWidth()
    {
        QFETCH(double, width);
        QFETCH(double, pill);
        QVERIFY(qAbs(splash::pillWidth(width) - pill) < 1e-9);
    }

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
        const splash::SessionView view = splash::viewFor(loading, hasValue, authenticated);
        QCOMPARE(view.restoring, restoring);
        QCOMPARE(view.signedIn, signedIn);
        QCOMPARE(view.showEntryButtons, entry);
    }

    void positions()
    {
        const double h = 1000, s = 1.2;
        QCOMPARE(splash::brandTop(h, s), 440.0 - 60.0);
        QCOMPARE(splash::statusTop(h), 680.0);
        QCOMPARE(splash::registerTop(h, s), 680.0 + 78 * 1.2);
        QCOMPARE(splash::footerTop(h), 880.0);
    }

    void termsText()
    {
        const QStringList &lines = legal::termsLines();
        QCOMPARE(lines.size(), 24);
        const QString text = legal::termsText();
        QVERIFY(text.endsWith("Replace with final legal copy.\n"));
        QCOMPARE(text.count('\n'), 24);
        QCOMPARE(text.split('\n').mid(0, 24), lines);
        QCOMPARE(lines.at(0), QString("Kelvora \u2014 Terms of Service (Preview)"));
        QVERIFY(lines.at(18).startsWith(QString("Kelvora is provided \u201Cas is\u201D without warranties.")));
        for (int blank : {1, 4, 7, 10, 13, 16, 19, 22})
            QVERIFY2(lines.at(blank).isEmpty(), qPrintable(QString::number(blank + 1)));
        QCOMPARE(lines.at(11), QString("4. Consent & Control"));
    }
};

QTEST_GUILESS_MAIN(TestSplash)
#include "tst_splash.moc"
