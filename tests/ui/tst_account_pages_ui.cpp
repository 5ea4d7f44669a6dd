#include <QQmlComponent>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "qml_harness.h"

// The pages around sign-in that need no session: register, the three mobile
// placeholders and the terms dialog.
class TestAccountPagesUi : public QObject
{
    Q_OBJECT
private:
    QmlHarness *m_ui = nullptr;
    AppRouter *router() { return rootAppRouter(); }

    void settle() { QTest::qWait(350); }

private slots:
    void initTestCase()
    {
        m_ui = new QmlHarness;
        QVERIFY(m_ui->loadRoot(QSize(1280, 820)));
    }
    void cleanupTestCase() { delete m_ui; }

    void registerLeadsBackToSignIn()
    {
        router()->go("/register");
        QTRY_VERIFY(m_ui->find("registerScreen"));
        QTRY_VERIFY(m_ui->showsText("Use mobile onboarding first"));
        QVERIFY(m_ui->showsText("Desktop registration will come after the login/session milestone. Existing users "
                                "can sign in now."));
        settle();
        m_ui->saveScreenshot("register");
        m_ui->click(m_ui->find("registerBackToSignIn"));
        QTRY_COMPARE(router()->location(), QString("/signin"));

        router()->go("/register");
        QTRY_VERIFY(m_ui->find("registerBack"));
        settle();
        m_ui->click(m_ui->find("registerBack"));
        QTRY_COMPARE(router()->location(), QString("/signin"));
    }

    void placeholderShowsItsRouteTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("onboarding") << "/onboarding" << "Guided Onboarding";
        QTest::newRow("connector-setup") << "/connector-setup" << "Pair New Hub";
        QTest::newRow("device-picker") << "/device-picker" << "Device Picker";
    }
    void placeholderShowsItsRouteTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        router()->go(path);
        QTRY_VERIFY(m_ui->find("mobilePlaceholderScreen"));
        QTRY_COMPARE(QmlHarness::textOf(m_ui->find("placeholderTitle")), title);
        QCOMPARE(QmlHarness::textOf(m_ui->find("placeholderAction")), QString("Open Devices"));
        settle();
        m_ui->saveScreenshot("placeholder_" + path.mid(1));
        m_ui->click(m_ui->find("placeholderAction"));
        QTRY_COMPARE(router()->location(), QString("/devices"));
    }

    void placeholderBackPopsOrGoesHome()
    {
        // Nothing to pop: home.
        router()->go("/onboarding");
        QTRY_VERIFY(m_ui->find("placeholderBack"));
        settle();
        m_ui->click(m_ui->find("placeholderBack"));
        QTRY_COMPARE(router()->location(), QString("/home"));

        // Pushed over another page: back to it.
        router()->go("/settings");
        router()->push("/connector-setup");
        QTRY_VERIFY(m_ui->find("mobilePlaceholderScreen"));
        settle();
        m_ui->click(m_ui->find("placeholderBack"));
        QTRY_COMPARE(router()->stack(), QStringList{"/settings"});
    }

    void termsScrollInsideTheirBox()
    {
        router()->go("/register");
        QTRY_VERIFY(m_ui->find("registerScreen"));
        QQmlComponent component(&m_ui->engine());
        component.setData("import QtQuick\nimport Kelvora\nItem { anchors.fill: parent\n"
                          "  TermsModal { id: terms }\n  Component.onCompleted: terms.open() }",
                          QUrl("qrc:/tests/terms_host.qml"));
        QObject *created = component.beginCreate(m_ui->engine().rootContext());
        QVERIFY2(created, qPrintable(component.errorString()));
        auto *host = qobject_cast<QQuickItem *>(created);
        host->setParentItem(m_ui->window()->contentItem());
        component.completeCreate();

        QTRY_VERIFY(m_ui->find("termsBox"));
        QQuickItem *box = m_ui->find("termsBox");
        QCOMPARE(box->height(), 360.0 * 1.2); // the scale at 1280 wide
        QVERIFY(box->property("contentHeight").toReal() > box->height());
        QTRY_VERIFY(m_ui->showsText("Terms of Service"));
        QVERIFY(QmlHarness::textOf(m_ui->find("termsText")).startsWith("Kelvora \u2014 Terms of Service (Preview)\n"));
        QQuickItem *close = m_ui->find("termsClose");
        settle(); // the dialog's opening transition
        const QPointF closeBefore = close->mapToScene(QPointF(0, 0));
        m_ui->saveScreenshot("terms");

        // Scroll with the wheel: the text moves, the title row and Close stay.
        const QPoint inBox = box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint();
        for (int i = 0; i < 5; ++i) {
            QWheelEvent wheel(inBox, m_ui->window()->mapToGlobal(inBox), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_ui->window(), &wheel);
        }
        QTRY_VERIFY(box->property("contentY").toReal() > 0);
        QCOMPARE(close->mapToScene(QPointF(0, 0)), closeBefore);

        m_ui->click(close);
        QTRY_VERIFY(!m_ui->find("termsBox"));
        delete host;
    }
};

QTEST_MAIN(TestAccountPagesUi)
#include "tst_account_pages_ui.moc"
