/*
 * Drives the account pages through a real window: the splash, sign-in by keyboard, the restore of
 * a stored session, the password reset and a start without an application key. The slots share one
 * backend, one credential store and mostly one UI, and QtTest runs them in the order they are
 * declared. That order matters: the first slot leaves the router at /signin for the second, and a
 * later sign-in stores the token that the next slot restores. startUi() stands for a new run of
 * the program: it replaces the UI and the preload but keeps the backend.
 */
#include <QQmlComponent>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/console_preload.h"
#include "app/first_frame_gate.h"
#include "dev_backend.h"
#include "qml_harness.h"
#include "signed_in_ui.h"

namespace {
const QString kAppKey = QStringLiteral("ui-flow-app-key");
const QString &kDemo = demo::kEmail;
const QString &kPassword = demo::kPassword;
} // namespace

// The way in, end to end: the real root view offscreen, the real session
// controller and credential store, and the local backend on loopback.
class TestAccountFlowUi : public QObject
{
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the preload goes before the harness whose engine
    // it was given, and the backend goes last.
    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;
    std::unique_ptr<ConsolePreload> m_preload;
    // Filled by the resetLinkIssued handler connected in initTestCase(), one entry for each link
    // the backend issues.
    QStringList m_resetLinks;

    AppRouter *router() { return rootAppRouter(); }
    QString text(const char *name) { return QmlHarness::textOf(m_ui->find(name)); }
    // Waits for /home; a failure names the sign-in screen's error line.
    void expectHome()
    {
        // On a timeout the macro returns from expectHome() only: the test is marked failed, but
        // the calling slot runs on.
        QTRY_VERIFY2_WITH_TIMEOUT(
            router()->location() == QLatin1String("/home"),
            qPrintable("still at " + router()->location() + ", error line: " + text("signInError")), 15000);
    }

    bool startUi(const QString &appKey)
    {
        m_preload.reset();
        // Assigning the new harness alone would not do: make_unique would build it while the old
        // one still lived.
        m_ui.reset(); // one root scope at a time
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_backend->baseUrl().toString(), appKey});
        // As the program makes it: before the root view.
        m_preload = std::make_unique<ConsolePreload>(m_ui->engine(), *router());
        return m_ui->loadRoot(QSize(1280, 820));
    }
    void openSignIn(QSize size = QSize(1280, 820))
    {
        m_ui->resize(size);
        // A fresh form: going to the page already shown would keep its fields.
        router()->go("/register");
        router()->go("/signin");
        QTRY_VERIFY(m_ui->find("emailField"));
        // The Return in signInWithKeyboard() is sent without naming a field, so the focus has to
        // have settled first.
        QTRY_VERIFY(m_ui->find("emailField")->hasActiveFocus());
    }
    // Types the address, Enter to the password, types it, Enter to submit.
    void signInWithKeyboard(const QString &email, const QString &password)
    {
        m_ui->typeInto(m_ui->find("emailField"), email);
        m_ui->pressKey(Qt::Key_Return);
        QTRY_VERIFY(m_ui->find("passwordField")->hasActiveFocus());
        // Keys go to the window, not to a named field, so this also proves that Enter moved the
        // focus. toLatin1() gives 0 for a character outside Latin-1, so keep test passwords plain
        // ASCII.
        for (const QChar ch : password)
            QTest::keyClick(m_ui->window(), ch.toLatin1());
        m_ui->pressKey(Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test slot of the class.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        m_backend = startUiBackend({.appKey = kAppKey});
        QVERIFY(m_backend);
        connect(m_backend.get(), &DevBackend::resetLinkIssued, this,
                [this](const QString &, const QString &link, const QDateTime &) { m_resetLinks.append(link); });
        QVERIFY(startUi(kAppKey));
    }
    void cleanupTestCase()
    {
        // Same order as in startUi(). After a skip these pointers are still null, and reset() does
        // nothing then.
        m_preload.reset();
        m_ui.reset();
        m_backend.reset();
    }

    void splashOffersTheWayInOnceTheRestoreEnds()
    {
        QCOMPARE(router()->location(), QString("/splash"));
        // The restore may already have ended by this first look, so a missing text is no failure;
        // while it shows, the sign-in button must not.
        if (m_ui->find("restoringText")) {
            QVERIFY(!m_ui->find("splashSignIn"));
            m_ui->saveScreenshot("splash_restoring");
        }
        QTRY_VERIFY(m_ui->find("splashSignIn"));
        QVERIFY(!m_ui->find("restoringText"));
        QVERIFY(m_ui->find("splashRegister"));
        // 78 % of 1280 would be 998.4, so the pill stands at its upper limit of 340.
        QCOMPARE(m_ui->find("splashSignIn")->width(), 340.0);
        m_ui->saveScreenshot("splash");
        m_ui->click(m_ui->find("splashSignIn"));
        QTRY_COMPARE(router()->location(), QString("/signin"));
    }

    // Signed out, the console's types are read beside the sign-in page and
    // held through it (a page outside the console lets nothing go).
    void theConsoleIsReadWhileSignedOut()
    {
        const QStringList urls{router()->shellRoute().value("qmlUrl").toString(),
                               router()->routeFor("/home").value("qmlUrl").toString()};
        QCOMPARE(router()->location(), QString("/signin"));
        QCOMPARE(m_preload->held().size(), urls.size());
        for (qsizetype i = 0; i < urls.size(); ++i) {
            // The preload must keep the order of the list above, shell first and home second, as
            // entries are compared by index.
            QQmlComponent *component = m_preload->held().at(i);
            QVERIFY(component);
            QCOMPARE(component->url().toString(), urls.at(i));
            // Loading may end in an error too, so the wait is only for its end; the next check
            // tells success from failure and prints the reason.
            QTRY_VERIFY(!component->isLoading());
            QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        }
    }

    void wrongPasswordShowsItsMessage()
    {
        openSignIn();
        signInWithKeyboard(kDemo, "not-the-password");
        QTRY_COMPARE(text("signInError"), QString("Invalid email or password"));
        // The label is back from its busy state, so the form can be submitted again.
        QCOMPARE(text("signInButton"), QString("Sign In"));
        QCOMPARE(router()->location(), QString("/signin"));
        m_ui->saveScreenshot("sign_in_wide_failed");

        // The error line and the typed text survive a change of layout.
        m_ui->resize(QSize(800, 820));
        // 800 lies below the 840 px where the wide layout begins, so this swaps the whole layout.
        QTRY_VERIFY(m_ui->find("narrowLayout"));
        QCOMPARE(text("signInError"), QString("Invalid email or password"));
        QCOMPARE(text("emailField"), kDemo);
        QCOMPARE(text("passwordField"), QString("not-the-password"));
        m_ui->saveScreenshot("sign_in_narrow_failed");
        m_ui->resize(QSize(1280, 820));
        QTRY_VERIFY(m_ui->find("wideLayout"));
        QCOMPARE(text("signInError"), QString("Invalid email or password"));
    }

    void signInWithTheKeyboardLandsHome()
    {
        openSignIn(QSize(800, 820));
        // QPointers turn null when their component is deleted, so this copy can still show the
        // deletion after the preload has emptied its own list.
        const QList<QPointer<QQmlComponent>> read = m_preload->held();
        // Needed for the check at the end: all_of is true for an empty list.
        QVERIFY(!read.isEmpty());
        signInWithKeyboard(kDemo, kPassword);
        expectHome();
        // Home is made; what was read for it goes.
        QVERIFY(m_preload->held().isEmpty());
        QTRY_VERIFY(std::ranges::all_of(read, [](const QPointer<QQmlComponent> &c) { return c.isNull(); }));
        m_ui->resize(QSize(1280, 820));
    }

    void aStoredSessionGoesHomeByItself()
    {
        // A new run, gated as the program gates it: the token stored by the
        // sign-in above is restored, but the restore (and the credential
        // store's libraries with it) waits for the window's next frame.
        FirstFrameGate &gate = FirstFrameGate::instance();
        gate.close();
        // A failed check returns from the slot at once; without the guard the process-wide gate
        // would stay shut for the slots after it.
        auto reopen = qScopeGuard([&gate] { gate.open(); });
        QVERIFY(startUi(kAppKey));
        QCOMPARE(router()->location(), QString("/splash"));
        // Frames come and go while the gate is shut; the restore stays put.
        QSignalSpy frames(m_ui->window(), &QQuickWindow::frameSwapped);
        // Each pass asks for a repaint and waits until the count exceeds i, so three frames have
        // been swapped by the end.
        for (int i = 0; i < 3; ++i) {
            m_ui->window()->update();
            QTRY_VERIFY(frames.size() > i);
        }
        QVERIFY(m_ui->scope().read(authControllerProvider).isLoading());
        QVERIFY(m_ui->find("restoringText"));
        QVERIFY(m_preload->held().isEmpty());
        // Ten minutes is far beyond the wait below, so an opening seen there comes from the frame
        // and not from the time running out.
        gate.openAfterFirstFrame(m_ui->window(), std::chrono::minutes(10));
        // An idle window draws nothing by itself, so a frame has to be asked for.
        m_ui->window()->update();
        QTRY_VERIFY(gate.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/home"), 15000);
    }

    void resetFromForgotPasswordToCompleted()
    {
        router()->go("/forgot-password");
        QTRY_VERIFY(m_ui->find("resetEmailField"));
        // Drops links from earlier requests, so the count below is for this one alone.
        m_resetLinks.clear();
        m_ui->typeInto(m_ui->find("resetEmailField"), kDemo);
        m_ui->click(m_ui->find("resetSubmit"));
        QTRY_COMPARE(text("resetNotice"), QString("If that account exists, a Kelvora reset email is on its way."));
        QCOMPARE(text("resetTitle"), QString("Set new password"));
        QCOMPARE(m_resetLinks.size(), 1);
        m_ui->saveScreenshot("reset_token_notice");

        // The link is not opened; its token is cut from the query and typed in by hand, as a user
        // would paste it.
        const QString token = QUrlQuery(QUrl(m_resetLinks.constFirst()).query()).queryItemValue("token");
        QVERIFY(!token.isEmpty());
        m_ui->typeInto(m_ui->find("tokenField"), token);
        m_ui->typeInto(m_ui->find("newPasswordField"), "fresh-pass-1");
        m_ui->typeInto(m_ui->find("confirmPasswordField"), "fresh-pass-1");
        m_ui->pressKey(Qt::Key_Return);
        QTRY_VERIFY(m_ui->find("resetComplete"));
        QCOMPARE(text("completeTitle"), QString("Password updated"));
        QCOMPARE(text("completeMessage"), QString("Password changed. You can sign in with the new password."));
        m_ui->saveScreenshot("reset_complete_wide");
        m_ui->resize(QSize(760, 820));
        m_ui->saveScreenshot("reset_complete_narrow");
        m_ui->resize(QSize(1280, 820));

        m_ui->click(m_ui->find("completeBack"));
        QTRY_COMPARE(router()->location(), QString("/signin"));
        QTRY_VERIFY(m_ui->find("emailField"));
        // Proves that the backend took the change. It keeps this password for the rest of the run,
        // so a later slot that has to get in needs it instead of kPassword.
        signInWithKeyboard(kDemo, "fresh-pass-1");
        expectHome();
    }

    void aSpentTokenIsRefused()
    {
        // The query decodes to " abc " with a space at each end, and the field must show it
        // trimmed. The token is made up, not one issued earlier.
        router()->go("/reset-password?token=%20abc%20");
        QTRY_COMPARE(text("tokenField"), QString("abc"));
        m_ui->typeInto(m_ui->find("newPasswordField"), "another-pass");
        m_ui->typeInto(m_ui->find("confirmPasswordField"), "another-pass");
        m_ui->click(m_ui->find("resetSubmit"));
        QTRY_COMPARE(text("resetError"), QString("That reset link has expired. Request a fresh email."));
        QCOMPARE(text("resetSubmit"), QString("Change Password"));
        m_ui->saveScreenshot("reset_token_failed");
    }

    // Last: it starts a run without an application key.
    void noAppKeySendsNothing()
    {
        QVERIFY(startUi(QString()));
        // Made after the root view has loaded, so it counts only requests handled from here on.
        QSignalSpy handled(m_backend.get(), &DevBackend::requestHandled);
        QTRY_VERIFY(m_ui->find("splashSignIn"));
        openSignIn();
        signInWithKeyboard(kDemo, kPassword);
        QTRY_COMPARE(text("signInError"),
                     QString("This desktop build is missing APP_SHARED_KEY. Restart with the live app key."));
        QCOMPARE(text("signInButton"), QString("Sign In"));
        // That nothing arrives cannot be waited for as a condition, so a late request gets 300 ms
        // to show up before the count is read.
        QTest::qWait(300);
        QCOMPARE(handled.count(), 0);
        QCOMPARE(router()->location(), QString("/signin"));
    }
};

QTEST_MAIN(TestAccountFlowUi)
#include "tst_account_flow_ui.moc"
