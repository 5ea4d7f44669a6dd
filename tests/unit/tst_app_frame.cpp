/*
 * Checks the parts that decide which page is shown and how it is laid out, without opening a
 * window. Locations are matched against the route table to give a screen, its flags and its
 * arguments; the router turns go, push and pop into an action and a stack; the shell maps a
 * location to a tab index. The remaining tests cover the width-based scale, whole-pixel cell
 * placement and the colour helpers. Most tests are tables of rows, and no test depends on state
 * left by another.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/app_router.h"
#include "app/look.h"
#include "app/route_table.h"
#include "features/shell/shell_model.h"

class TestAppFrame : public QObject
{
    Q_OBJECT
private slots:
    void routeTableInOrder()
    {
        // Five routes, the shell's six children, twelve more.
        QStringList paths;
        for (const RouteEntry &e : routeTable())
            paths << e.path;
        // Compares the whole list, so a route that is added, dropped or moved fails here. A new
        // route's path must be added at the same position as in the table.
        QCOMPARE(
            paths,
            (QStringList{"/splash",     "/signin",        "/register",        "/forgot-password", "/reset-password",
                         "/home",       "/devices",       "/control",         "/rewards",         "/history",
                         "/settings",   "/device-picker", "/consent-privacy", "/change-consent",  "/ai-recommendations",
                         "/rec/sell",   "/rec/store",     "/rec/shift",       "/connector-setup", "/inverter-setup",
                         "/onboarding", "/sell-kvt",      "/transak-setup"}));
    }

    void matchLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<bool>("ownBar");
        QTest::newRow("splash") << "/splash" << "SplashScreen" << false << false;
        QTest::newRow("forgot") << "/forgot-password" << "PasswordResetScreen" << false << false;
        QTest::newRow("home") << "/home" << "HomeScreen" << true << false;
        QTest::newRow("settings") << "/settings" << "SettingsScreen" << true << false;
        QTest::newRow("recommendations") << "/ai-recommendations" << "AiRecommendationsScreen" << false << true;
        QTest::newRow("rec store") << "/rec/store" << "RecStoreDetailsScreen" << false << true;
        QTest::newRow("consent") << "/consent-privacy" << "ConsentPrivacyScreen" << false << true;
        QTest::newRow("sell") << "/sell-kvt" << "SellKvtScreen" << false << true;
        QTest::newRow("picker") << "/device-picker" << "MobilePlaceholderScreen" << false << false;
        QTest::newRow("transak") << "/transak-setup" << "TransakSetupScreen" << false << false;
        // The query must be cut off before the path is matched, or this location would end as
        // NotFound.
        QTest::newRow("inverter with query") << "/inverter-setup?device_id=a" << "InverterSetupScreen" << false
                                             << true;
        // An unknown path still yields a match, with a screen of its own and both flags off.
        QTest::newRow("unknown") << "/nowhere" << "NotFound" << false << false;
    }
    void matchLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(bool, inShell);
        QFETCH(bool, ownBar);
        // The leading :: is required: inside the class, the plain name would find this test slot
        // instead of the free function.
        const RouteMatch m = ::matchLocation(location);
        QCOMPARE(m.screen, screen);
        QCOMPARE(m.inShell, inShell);
        QCOMPARE(m.ownBar, ownBar);
        // Holds for the unknown path too, so there is always a page to load.
        QVERIFY(m.qmlUrl.startsWith("qrc:/Kelvora/"));
    }

    // An invalid QVariant stands for an argument that is absent, since value() returns that for a
    // missing name; an empty string would be a different result.
    void queryArguments_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("reset without query") << "/reset-password" << "token" << QVariant();
        QTest::newRow("reset token") << "/reset-password?token=abc" << "token" << QVariant("abc");
        // Percent codes are decoded, %2F to a slash and %20 to a space, and the outer spaces are
        // kept, not trimmed.
        QTest::newRow("reset token decoded") << "/reset-password?token=%20a%2Fb%20" << "token" << QVariant(" a/b ");
        // A query value is passed on only where the route takes it, so the token is dropped here.
        QTest::newRow("forgot has no token") << "/forgot-password?token=x" << "token" << QVariant();
        QTest::newRow("inverter without id") << "/inverter-setup" << "deviceId" << QVariant();
        // The query spells the name device_id, while the page receives it as deviceId.
        QTest::newRow("inverter id") << "/inverter-setup?device_id=hub%201" << "deviceId" << QVariant("hub 1");
        // The three rec pages get their kind from the route itself, with no query involved.
        QTest::newRow("sell kind") << "/rec/sell" << "kind" << QVariant("sell");
        QTest::newRow("store kind") << "/rec/store" << "kind" << QVariant("store");
        QTest::newRow("shift kind") << "/rec/shift" << "kind" << QVariant("shift");
    }
    void queryArguments()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        QCOMPARE(::matchLocation(location).arguments.value(name), expected);
    }

    void placeholderTexts()
    {
        const QVariantMap a = ::matchLocation("/connector-setup").arguments;
        QCOMPARE(a.value("title").toString(), QString("Pair New Hub"));
        QCOMPARE(a.value("actionLabel").toString(), QString("Open Devices"));
        QCOMPARE(a.value("actionPath").toString(), QString("/devices"));
        QCOMPARE(::matchLocation("/onboarding").arguments.value("title").toString(), QString("Guided Onboarding"));
    }

    void initialLocation_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "/splash";
        // A bare slash counts as no request at all and starts on the splash page, just like an
        // empty string.
        QTest::newRow("host default") << "/" << "/splash";
        QTest::newRow("explicit") << "/home" << "/home";
    }
    void initialLocation()
    {
        QFETCH(QString, requested);
        QFETCH(QString, expected);
        QCOMPARE(AppRouter(requested).location(), expected);
    }

    // The steps build on one another: each expected action depends on the stack the previous calls
    // left, so moving or removing one changes the later results.
    void navigationActions()
    {
        AppRouter router;
        QSignalSpy spy(&router, &AppRouter::navigated);
        // Reads the action carried by the newest signal. It needs at least one recorded signal, so
        // call it only after a navigation.
        auto last = [&] { return spy.last().at(0).value<AppRouter::Action>(); };

        router.go("/home");
        QCOMPARE(last(), AppRouter::Action::ResetTo); // splash -> shell
        router.go("/control");
        QCOMPARE(last(), AppRouter::Action::ShellChild); // shell keeps its instance
        router.push("/ai-recommendations");
        QCOMPARE(last(), AppRouter::Action::Push);
        QVERIFY(router.canPop());
        QCOMPARE(router.stack(), (QStringList{"/control", "/ai-recommendations"}));
        router.go("/home");
        QCOMPARE(last(), AppRouter::Action::ShellChild); // drops the pushed page, keeps the shell
        QCOMPARE(router.stack(), QStringList{"/home"});
        router.go("/ai-recommendations");
        QCOMPARE(last(), AppRouter::Action::ResetTo); // leaves the shell
        // The pop returns to the page beneath, so the location is /ai-recommendations again and
        // the stack holds a single entry.
        router.push("/rec/sell");
        router.pop();
        QCOMPARE(last(), AppRouter::Action::Pop);
        QCOMPARE(router.location(), QString("/ai-recommendations"));

        // Counting signals shows that popping the last page is silent; last() would just return
        // the earlier Pop again.
        const int before = spy.size();
        router.pop(); // nothing to go back to
        QCOMPARE(spy.size(), before);
        QVERIFY(!router.canPop());
    }

    // The index order is not the route table's order: history is 3 and rewards 4, though the table
    // lists rewards first.
    void indexForLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::newRow("home") << "/home" << 0;
        QTest::newRow("devices") << "/devices" << 1;
        QTest::newRow("control") << "/control" << 2;
        QTest::newRow("history") << "/history" << 3;
        QTest::newRow("rewards") << "/rewards" << 4;
        QTest::newRow("settings") << "/settings" << 5;
        QTest::newRow("with query") << "/control?x=1" << 2;
        // Matching goes by prefix, so extra characters after /settings still give 5.
        QTest::newRow("plain prefix") << "/settingsx" << 5;
        // Anything outside the shell falls back to 0, the same index as home, so 0 alone doesn't
        // prove that the location is /home.
        QTest::newRow("outside the six") << "/splash" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void indexForLocation()
    {
        QFETCH(QString, location);
        QFETCH(int, index);
        QCOMPARE(shell::indexForLocation(location), index);
    }

    // The rows follow width divided by 390, held between 0.85 and 1.2. So 429 gives 1.1 and 468
    // gives exactly the top, while 300 would give about 0.77 and is raised to 0.85.
    void screenScale_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("390") << 390.0 << 1.0;
        QTest::newRow("300 clamps low") << 300.0 << 0.85;
        QTest::newRow("1920 clamps high") << 1920.0 << 1.2;
        QTest::newRow("468 reaches the top") << 468.0 << 1.2;
        QTest::newRow("429") << 429.0 << 1.1;
    }
    void screenScale()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, scale);
        QVERIFY(qFuzzyCompare(Look::screenScale(width), scale));
        Look look; // as the root window feeds it
        // setProperty returns true only for a declared, writable property, so a renamed
        // windowWidth fails here instead of quietly becoming a dynamic one.
        QVERIFY(look.setProperty("windowWidth", width));
        QVERIFY(qFuzzyCompare(look.property("scale").toReal(), scale));
    }

    // Figures as Qt's own row and column layouts placed the same items.
    void wholePixelCells_data()
    {
        // A length of -1 marks an item that shares what the fixed items and gaps leave over. In
        // the first row that is 864 - 86 - 48 - 2 × 12 = 706, so the next cell starts at 706 + 12
        // = 718.
        QTest::addColumn<QList<qreal>>("lengths");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<qreal>("line");
        QTest::addColumn<QList<qreal>>("cells"); // start, length, start, length, ...
        QTest::newRow("one share takes the rest")
            << QList<qreal>{-1, 86, 48} << 12.0 << 864.0 << QList<qreal>{0, 706, 718, 86, 816, 48};
        QTest::newRow("share amid fixed items")
            << QList<qreal>{8, 27, 97, -1, 24, 5} << 12.0 << 864.0
            << QList<qreal>{0, 8, 20, 27, 59, 97, 168, 643, 823, 24, 859, 5};
        // Each share is (864 - 16.8) / 2 = 423.6. The second starts at 440.4, rounded to 440, and
        // takes 424 to end at 864; the first gets 423.
        QTest::newRow("two equal shares, fractional spacing")
            << QList<qreal>{-1, -1} << 16.8 << 864.0 << QList<qreal>{0, 423, 440, 424};
        // The exact starts are 30.282 and 81.564, rounded to 30 and 82. The middle cell grows from
        // 41 to 42 so that it ends at 72, a whole 10 before the next.
        QTest::newRow("rounded starts, the cell between them rounded")
            << QList<qreal>{20, 41, 49} << 10.282 << 130.564 << QList<qreal>{0, 20, 30, 42, 82, 49};
        // The fixed items and gaps need 136.564 of the 30 available, so the share gets 0 and the
        // others keep going past the end instead of shrinking.
        QTest::newRow("too short: runs on, the share at 0")
            << QList<qreal>{-1, 74, 42} << 10.282 << 30.0 << QList<qreal>{0, 0, 10, 75, 95, 42};
    }
    void wholePixelCells()
    {
        QFETCH(QList<qreal>, lengths);
        QFETCH(qreal, spacing);
        QFETCH(qreal, line);
        QFETCH(QList<qreal>, cells);
        QList<qreal> got;
        // Flattens the start and length of each cell into one list, so n items give 2n numbers in
        // the order the rows use.
        for (const QVariant &cell : Look::wholePixelCells(lengths, spacing, line))
            got << cell.toMap().value("start").toReal() << cell.toMap().value("length").toReal();
        QCOMPARE(got, cells);
    }

    void colours()
    {
        QCOMPARE(AppColors::cyanOpacity(1.0), QColor(0x21, 0xD4, 0xFF));
        // QColor keeps alpha as an integer, so 0.5 may not come back exactly and a small tolerance
        // is needed. The next check uses rgb(), which ignores alpha and compares only the colour.
        QVERIFY(qAbs(AppColors::cyan2Opacity(0.5).alphaF() - 0.5) < 0.001);
        QCOMPARE(AppColors::cyan2Opacity(0.5).rgb(), QColor(0x7E, 0xF6, 0xFF).rgb());
    }
};

// No GUI application is created, so tests added here must not need windows or a clipboard.
QTEST_GUILESS_MAIN(TestAppFrame)
#include "tst_app_frame.moc"
