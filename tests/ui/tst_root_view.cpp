/*
 * Takes the root view through its routes and through several window sizes. One harness serves all
 * the tests, so route and window size carry over from each to the next. That makes order matter:
 * startsOnSplash() has to run before any test moves the router, and the tests that narrow the
 * window set it back to 1280 by 820.
 */
#include <QQmlComponent>
#include <QtTest>

#include <memory>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/route_table.h"
#include "qml_harness.h"

class TestRootView : public QObject
{
    Q_OBJECT
private:
    QmlHarness *m_ui = nullptr;
    AppRouter *router() { return rootAppRouter(); }

private slots:
    void initTestCase()
    {
        m_ui = new QmlHarness;
        QVERIFY(m_ui->loadRoot());
    }
    void cleanupTestCase() { delete m_ui; }

    void startsOnSplash() { QCOMPARE(router()->location(), QString("/splash")); }

    void everyPathShowsItsPage()
    {
        // Driven by the route table, so a route added there is checked here without a change: it
        // must resolve, have a page of its own and show the side rail only if it is marked
        // inShell.
        for (const RouteEntry &entry : routeTable()) {
            router()->go(entry.path);
            QTRY_VERIFY2(m_ui->find(QStringLiteral("routeContent")), qPrintable(entry.path));
            if (entry.inShell) {
                QTRY_VERIFY2(m_ui->find(QStringLiteral("shellScreen")), qPrintable(entry.path));
                QVERIFY(m_ui->find(QStringLiteral("sideRail")));
            } else {
                QVERIFY2(!m_ui->find(QStringLiteral("sideRail")), qPrintable(entry.path));
            }
            QVERIFY2(!matchLocation(entry.path).notFound, qPrintable(entry.path));
            QVERIFY2(!m_ui->find(QStringLiteral("pendingPage")), qPrintable(entry.path));
        }
    }

    void shellKeepsItsInstanceBetweenSections()
    {
        router()->go("/home");
        QTRY_VERIFY(m_ui->find("shellScreen"));
        QQuickItem *shell = m_ui->find("shellScreen");
        router()->go("/control");
        // Compares pointers: moving between two shell pages must keep the same shell object and
        // not build an equal one.
        QTRY_COMPARE(m_ui->find("shellScreen"), shell);
        router()->go("/ai-recommendations");
        // This route lies outside the shell, so the shell has to go.
        QTRY_VERIFY(!m_ui->find("shellScreen"));
    }

    void railItemGoesToItsPath()
    {
        router()->go("/home");
        QTRY_VERIFY(m_ui->find("railItem_rewards"));
        QVERIFY(m_ui->waitSettled());
        m_ui->click(m_ui->find("railItem_rewards"));
        QTRY_COMPARE(router()->location(), QString("/rewards"));
        QQuickItem *rewards = m_ui->find("railItem_rewards");
        QTRY_COMPARE(rewards->property("selected").toBool(), true);
        QCOMPARE(m_ui->find("railItem_home")->property("selected").toBool(), false);
        m_ui->saveScreenshot("shell_rewards");
    }

    void railKeepsItsWidthWhenNarrow()
    {
        router()->go("/home");
        m_ui->resize(QSize(760, 600));
        QTRY_VERIFY(m_ui->find("sideRail"));
        QCOMPARE(m_ui->find("sideRail")->width(), 278.0);
        // Beside a rail of 278, a window of 760 leaves 482, and the panel has to be narrower than
        // that.
        QVERIFY(m_ui->find("childPanel")->width() < 760 - 278);
        m_ui->resize(QSize(1280, 820));
    }

    // The window may be made narrower than the width at which the scale
    // reaches its top (468 px), so text and spacing can scale down.
    void narrowWindowScalesDown_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::newRow("360: the least width") << 360 << 360.0 / 390;
        QTest::newRow("400") << 400 << 400.0 / 390;
        // The scale is width / 390 up to a ceiling of 1.2: 360 gives about 0.923, while 720 would
        // give 1.85 and is held at 1.2.
        QTest::newRow("720") << 720 << 1.2;
    }
    void narrowWindowScalesDown()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        // A small QML object in the interface's own engine; its binding follows Look.scale as the
        // window changes.
        QQmlComponent probe(&m_ui->engine());
        probe.setData("import QtQuick\nimport Kelvora\nQtObject { property real s: Look.scale }",
                      QUrl("qrc:/tests/scale_probe.qml"));
        std::unique_ptr<QObject> look(probe.create());
        QVERIFY2(look, qPrintable(probe.errorString()));

        m_ui->resize(QSize(width, 600));
        QTRY_COMPARE(m_ui->window()->width(), width);
        // Compared with a tolerance, since quotients such as 360 / 390 have no exact
        // floating-point form.
        QTRY_VERIFY(qAbs(look->property("s").toReal() - scale) < 1e-9);
        QVERIFY(m_ui->window()->minimumWidth() <= 360);
        m_ui->resize(QSize(1280, 820));
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"
