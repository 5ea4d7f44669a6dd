/*
 * Checks the two modes of the password reset screen, asking for an email and setting a new
 * password, in both window layouts. One harness is loaded for the whole class, and open() brings
 * it to the wanted location and size before each check. The tests then find items by object name
 * and compare their text, presence and focus, so they depend on the names given in QML.
 */
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "qml_harness.h"

// The password reset screen in the real root view, offscreen.
class TestPasswordResetUi : public QObject
{
    Q_OBJECT
private:
    QmlHarness *m_ui = nullptr;
    AppRouter *router() { return rootAppRouter(); }

    // The detour over /splash takes the router off the location of the test before. Going straight
    // to a location already shown would keep its page, along with any text typed there. The last
    // wait lets the layout settle at the new size before anything is compared or captured.
    void open(const QString &location, QSize size)
    {
        m_ui->resize(size);
        router()->go("/splash");
        router()->go(location);
        QTRY_VERIFY(m_ui->find("passwordResetScreen"));
        QTRY_VERIFY(m_ui->find("resetSubmit"));
        QVERIFY(m_ui->waitSettled());
    }
    QString text(const char *name) { return QmlHarness::textOf(m_ui->find(name)); }

private slots:
    void initTestCase()
    {
        m_ui = new QmlHarness;
        QVERIFY(m_ui->loadRoot(QSize(1280, 820)));
    }
    void cleanupTestCase() { delete m_ui; }

    // Each mode is run on both sides of the 840 pixel limit used in the test: 1280 is wide, 760
    // narrow.
    void modesAndLayouts_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shot");
        QTest::newRow("forgot, wide") << "/forgot-password" << 1280 << "Forgot password?" << "Send Reset Email"
                                      << "reset_email_wide";
        QTest::newRow("forgot, narrow") << "/forgot-password" << 760 << "Forgot password?" << "Send Reset Email"
                                        << "reset_email_narrow";
        QTest::newRow("reset, wide") << "/reset-password" << 1280 << "Set new password" << "Change Password"
                                     << "reset_token_wide";
        QTest::newRow("reset, narrow") << "/reset-password" << 760 << "Set new password" << "Change Password"
                                       << "reset_token_narrow";
    }
    void modesAndLayouts()
    {
        QFETCH(QString, location);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, shot);
        open(location, QSize(width, 820));
        QCOMPARE(text("resetTitle"), title);
        QCOMPARE(text("resetSubmit"), button);
        // The headline exists only in the wide layout; in the narrow one it is absent, not merely
        // hidden, so the lookup has to give null.
        const bool wide = width >= 840;
        QCOMPARE(m_ui->find("resetHeadline") != nullptr, wide);
        // Each mode has its own first field, and the other mode's field must not exist at the same
        // time.
        QCOMPARE(m_ui->find("tokenField") != nullptr, location == "/reset-password");
        QCOMPARE(m_ui->find("resetEmailField") != nullptr, location == "/forgot-password");
        // The first field of the form takes the keyboard.
        QTRY_VERIFY(m_ui->find(location == "/forgot-password" ? "resetEmailField" : "tokenField")->hasActiveFocus());
        m_ui->saveScreenshot(shot);
    }

    void tokenFromTheLinkIsTrimmed()
    {
        // %20 stands for a space, so the link carries " abc " and the field has to show "abc".
        open("/reset-password?token=%20abc%20", QSize(1280, 820));
        QCOMPARE(text("tokenField"), QString("abc"));
    }

    // The path alone picks the mode; a token in the query does not turn the page into the one that
    // sets a password.
    void forgotPasswordIgnoresAToken()
    {
        open("/forgot-password?token=abc", QSize(1280, 820));
        QCOMPARE(text("resetTitle"), QString("Forgot password?"));
    }

    // The fields come and go with their mode, so the typed text has to outlive them. The test goes
    // from email to token, back to email and to token again, and finds both texts as they were
    // left.
    void switchingModesKeepsTypedText()
    {
        open("/forgot-password", QSize(1280, 820));
        m_ui->typeInto(m_ui->find("resetEmailField"), "ada@example.com");
        m_ui->click(m_ui->find("switchModeButton"));
        QTRY_COMPARE(text("resetTitle"), QString("Set new password"));
        QCOMPARE(text("switchModeButton"), QString("Need a new email?"));
        m_ui->typeInto(m_ui->find("tokenField"), "tok");
        m_ui->click(m_ui->find("switchModeButton"));
        QTRY_COMPARE(text("resetEmailField"), QString("ada@example.com"));
        m_ui->click(m_ui->find("switchModeButton"));
        QTRY_COMPARE(text("tokenField"), QString("tok"));
    }

    void backGoesToSignIn()
    {
        // Opened directly, with no sign-in page visited first, so the button has to name its
        // target and cannot rely on a page to return to.
        open("/reset-password", QSize(760, 820));
        m_ui->click(m_ui->find("resetBack"));
        QTRY_COMPARE(router()->location(), QString("/signin"));
    }
};

QTEST_MAIN(TestPasswordResetUi)
#include "tst_password_reset_ui.moc"
