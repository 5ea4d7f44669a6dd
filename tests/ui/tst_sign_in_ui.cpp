/*
 * Drives the sign-in screen with clicks, typing and key presses, then checks what it shows, where
 * it routes and which of its two layouts is up. One harness, loaded once, serves the whole run, so
 * tests start with open(), which sizes the window and routes to the screen anew. The screen
 * answers an action with some delay, so a change that should appear is waited for with a QTRY_
 * check, and plain checks follow once that has passed.
 */
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "qml_harness.h"

// The sign-in screen in the real root view, offscreen.
class TestSignInUi : public QObject
{
    Q_OBJECT
private:
    QmlHarness *m_ui = nullptr;
    AppRouter *router() { return rootAppRouter(); }

    // Going by way of /splash makes /signin a real change of route even when the last test ended
    // there. The tests count on an empty, unsubmitted form: one of them expects "Password is
    // required" without ever clearing the field.
    void open(QSize size)
    {
        m_ui->resize(size);
        router()->go("/splash");
        router()->go("/signin");
        QTRY_VERIFY(m_ui->find("signInScreen"));
        QTRY_VERIFY(m_ui->find("emailField"));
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

    // The switch lies between these two widths: 839 is the last narrow one, 840 the first wide
    // one.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("839") << 839 << false;
        QTest::newRow("840") << 840 << true;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        open(QSize(width, 760));
        // Checked both ways, so a screen with both layouts, or with neither, fails.
        QCOMPARE(m_ui->find("wideLayout") != nullptr, wide);
        QCOMPARE(m_ui->find("narrowLayout") != nullptr, !wide);
        QCOMPARE(m_ui->find("passwordField")->property("echoMode").toInt(), 2); // TextInput.Password
    }

    // The layouts differ in wording, which tells them apart: "Sign in" and seven full stops when
    // wide, "Sign In" and seven bullets (U+2022) when narrow, where the headline is absent too.
    // 840 is the tightest width that still gives the wide layout.
    void screenshotsOfBothLayouts()
    {
        open(QSize(1280, 820));
        QVERIFY(m_ui->showsText("Energy intelligence,\nready for desktop."));
        QVERIFY(m_ui->showsText("Sign in"));
        QVERIFY(m_ui->showsText("......."));
        m_ui->saveScreenshot("sign_in_wide");
        open(QSize(840, 640));
        m_ui->saveScreenshot("sign_in_wide_840");

        open(QSize(760, 820));
        QVERIFY(m_ui->showsText("Sign In"));
        QVERIFY(m_ui->showsText(QString(7, QChar(0x2022))));
        QVERIFY(!m_ui->find("signInHeadline"));
        m_ui->saveScreenshot("sign_in_narrow");
    }

    // Typing appends, so the field goes from "bad" to "bad@x", which is still invalid. The press
    // brings the marks, and only the edit after it brings emailFieldError.
    void noErrorsBeforeTheFirstPressThenMarksAfterIt()
    {
        open(QSize(1280, 820));
        m_ui->typeInto(m_ui->find("emailField"), "bad");
        QVERIFY(!m_ui->find("emailFieldMark"));
        QVERIFY(!m_ui->find("emailFieldError"));

        m_ui->click(m_ui->find("signInButton"));
        QTRY_COMPARE(text("emailFieldMark"), QString("Enter a valid email"));
        QCOMPARE(text("passwordFieldMark"), QString("Password is required"));
        // The glow line waits for the next edit.
        QVERIFY(!m_ui->find("emailFieldError"));
        m_ui->typeInto(m_ui->find("emailField"), "@x");
        QTRY_COMPARE(text("emailFieldError"), QString("Enter a valid email"));
        m_ui->saveScreenshot("sign_in_wide_errors");
    }

    // Crossing 840 swaps the layout, so the texts, the marks and the submitted state have to
    // outlive the fields that showed them. "abc" is under the 6 characters asked for; adding "def"
    // makes "abcdef", just long enough, and its mark goes. The email stays invalid as
    // "ada@examplex", and its error has to survive the way back to the wide layout.
    void resizingAcross840KeepsTheForm()
    {
        open(QSize(1280, 820));
        m_ui->typeInto(m_ui->find("emailField"), "ada@example");
        m_ui->typeInto(m_ui->find("passwordField"), "abc");
        m_ui->click(m_ui->find("signInButton"));
        QTRY_COMPARE(text("emailFieldMark"), QString("Enter a valid email"));

        m_ui->resize(QSize(800, 820));
        QTRY_VERIFY(m_ui->find("narrowLayout"));
        QCOMPARE(text("emailField"), QString("ada@example"));
        QCOMPARE(text("passwordField"), QString("abc"));
        QCOMPARE(text("emailFieldMark"), QString("Enter a valid email"));
        QCOMPARE(text("passwordFieldMark"), QString("Password must be at least 6 characters"));
        // Still submitted: an edit in the new layout re-validates at once.
        m_ui->typeInto(m_ui->find("passwordField"), "def");
        QTRY_VERIFY(!m_ui->find("passwordFieldMark"));
        m_ui->typeInto(m_ui->find("emailField"), "x");
        QTRY_COMPARE(text("emailFieldError"), QString("Enter a valid email"));
        m_ui->saveScreenshot("sign_in_narrow_errors");

        m_ui->resize(QSize(1280, 820));
        QTRY_VERIFY(m_ui->find("wideLayout"));
        QCOMPARE(text("passwordField"), QString("abcdef"));
        QCOMPARE(text("emailFieldError"), QString("Enter a valid email"));
    }

    // echoMode 0 is TextInput.Normal, 2 is Password. The width stays put here, so one field
    // pointer serves for both presses.
    void eyeButtonShowsThePassword()
    {
        open(QSize(1280, 820));
        QQuickItem *password = m_ui->find("passwordField");
        QCOMPARE(password->property("echoMode").toInt(), 2);
        m_ui->click(m_ui->find("eyeButton"));
        QTRY_COMPARE(password->property("echoMode").toInt(), 0);
        m_ui->click(m_ui->find("eyeButton"));
        QTRY_COMPARE(password->property("echoMode").toInt(), 2);
    }

    // Keys go to whatever holds the focus, so each move is waited for before the next key is sent.
    // The email field has the focus without a click.
    void keyboardMovesThroughTheForm()
    {
        open(QSize(1280, 820));
        QTRY_VERIFY(m_ui->find("emailField")->hasActiveFocus());
        m_ui->pressKey(Qt::Key_Return);
        QTRY_VERIFY(m_ui->find("passwordField")->hasActiveFocus());
        m_ui->pressKey(Qt::Key_Tab);
        QTRY_VERIFY(m_ui->find("eyeButton")->hasActiveFocus());
    }

    // Each click leaves the screen, hence a new open() before the next one.
    void linksAndBack()
    {
        open(QSize(1280, 820));
        m_ui->click(m_ui->find("forgotPasswordLink"));
        QTRY_COMPARE(router()->location(), QString("/forgot-password"));

        open(QSize(760, 820));
        m_ui->click(m_ui->find("registerLink"));
        QTRY_COMPARE(router()->location(), QString("/register"));

        // Nothing to pop: back goes to the splash.
        open(QSize(760, 820));
        m_ui->click(m_ui->find("backButton"));
        QTRY_COMPARE(router()->location(), QString("/splash"));
    }
};

QTEST_MAIN(TestSignInUi)
#include "tst_sign_in_ui.moc"
