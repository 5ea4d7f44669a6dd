/*
 * Checks the rules of password reset without showing a screen: the functions that validate input
 * and word the errors, and the model that holds the form. Tables feed the functions, and rows that
 * break two rules at once fix which message wins. The model tests each build a fresh
 * PasswordResetModel, so typed text does not pass from one to the next. The root scope is shared
 * by the whole run, and the last test drives the router and reads its stack.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "features/account/password_reset_model.h"
#include "features/account/password_reset_view.h"
#include "test_scope.h"

#include <memory>

class TestPasswordReset : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootScope> m_scope; // for the router

private slots:
    // Qt Test calls this once, before the first test, so the router is there for whichever test
    // runs.
    void initTestCase() { m_scope = std::make_unique<RootScope>(); }
    // Called once after the last test. The scope ends here, while the application object still
    // exists.
    void cleanupTestCase() { m_scope.reset(); }

    void appKeyCheck_data()
    {
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<bool>("missing");
        QTest::newRow("empty") << "" << true;
        // Spaces and a tab count as no key at all, so a key made of blanks gets the same message
        // as an empty one.
        QTest::newRow("blanks") << "  \t" << true;
        QTest::newRow("present") << "5f3c9a" << false;
    }
    void appKeyCheck()
    {
        QFETCH(QString, appKey);
        QFETCH(bool, missing);
        // An empty string means the check passed. validateEmail() and validateReset() answer in
        // the same way.
        QCOMPARE(password_reset::ensureAppKey(appKey),
                 missing ? QString("This build is missing APP_SHARED_KEY. Restart with the live app key.") : QString());
    }

    void emailCheckSharesTheSignInRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << " " << "Email is required";
        QTest::newRow("no dot") << "a@b" << "Enter a valid email";
        QTest::newRow("trimmed") << " a@b.c " << "";
    }
    void emailCheckSharesTheSignInRule()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        QCOMPARE(password_reset::validateEmail(email), message);
    }

    // The checks run in a fixed order and the first failure is the one reported: token, then
    // length, then match.
    void resetCheck_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        const QString tooShort = "Password must be at least 8 characters";
        QTest::newRow("no token") << "" << "12345678" << "12345678" << "Reset token is required";
        // All three rules are broken here: the token is blank, "1" is too short and "2" differs
        // from it. The token message has to win.
        QTest::newRow("blank token first") << "   " << "1" << "2" << "Reset token is required";
        QTest::newRow("seven") << "t" << "1234567" << "1234567" << tooShort;
        // Seven characters against one: too short and also different, and the length is reported
        // first.
        QTest::newRow("short before mismatch") << "t" << "1234567" << "x" << tooShort;
        QTest::newRow("eight matching") << "t" << "12345678" << "12345678" << "";
        QTest::newRow("eight not matching") << "t" << "12345678" << "12345679" << "Passwords do not match";
        // Eight spaces reach the minimum of eight, because a password is taken exactly as typed.
        QTest::newRow("spaces count") << "t" << "        " << "        " << "";
        // The two differ only in the trailing blank. Trimming before the comparison would let them
        // match.
        QTest::newRow("spaces not trimmed") << "t" << "pass word " << "pass word" << "Passwords do not match";
        QTest::newRow("blanks round the token pass") << " tok " << "12345678" << "12345678" << "";
    }
    void resetCheck()
    {
        QFETCH(QString, token);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QCOMPARE(password_reset::validateReset(token, password, confirm), message);
    }

    // A known code is found anywhere inside the error text, so the "Exception: " in front does no
    // harm. When a text holds several codes, a fixed priority decides.
    void friendlyError_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("message");
        const QString keyMessage =
            "This build is not authenticated with the live backend. Restart with APP_SHARED_KEY.";
        const QString unreachable = "Unable to reach the backend. Check the server and try again.";
        QTest::newRow("email") << "Exception: valid_email_required" << "Enter a valid email";
        // The mismatch code stands first in the text, yet the email message wins: the order of the
        // rules counts, not the position.
        QTest::newRow("email beats mismatch") << "passwords_do_not_match valid_email_required" << "Enter a valid email";
        QTest::newRow("mismatch") << "Exception: passwords_do_not_match" << "Passwords do not match";
        QTest::newRow("length") << "Exception: password_min_length" << "Password must be at least 8 characters";
        QTest::newRow("expired") << "Exception: invalid_or_expired_reset_token"
                                 << "That reset link has expired. Request a fresh email.";
        QTest::newRow("expired beats 404") << "http_404 invalid_or_expired_reset_token"
                                           << "That reset link has expired. Request a fresh email.";
        QTest::newRow("404") << "Exception: http_404"
                             << "The live backend has not been updated with password reset yet.";
        // An outdated backend is reported before a bad key, so http_404 must be tested ahead of
        // the app key codes.
        QTest::newRow("404 beats key") << "http_404 app_key_invalid"
                                       << "The live backend has not been updated with password reset yet.";
        QTest::newRow("key missing") << "Exception: mobile_app_key_missing" << keyMessage;
        QTest::newRow("key invalid") << "Exception: app_key_invalid" << keyMessage;
        QTest::newRow("403") << "Exception: http_403" << keyMessage;
        QTest::newRow("connection") << "Exception: The connection errored: Connection refused" << unreachable;
        QTest::newRow("xhr") << "XMLHttpRequest onError" << unreachable;
        QTest::newRow("500") << "Exception: http_500" << "Password reset failed. Please try again.";
        // A sign-in code has no wording of its own here and ends in the general message, just as
        // http_500 does.
        QTest::newRow("credentials mean nothing here") << "Exception: invalid_credentials"
                                                       << "Password reset failed. Please try again.";
    }
    void friendlyError()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, message);
        QCOMPARE(password_reset::friendlyError(errorText), message);
    }

    // Token mode comes from the flag or from a token that is not blank after trimming. So "abc"
    // turns it on without the flag, while three spaces leave it off.
    void routeArguments_data()
    {
        QTest::addColumn<bool>("startInTokenMode");
        QTest::addColumn<QString>("tokenArgument");
        QTest::addColumn<bool>("tokenMode");
        QTest::addColumn<QString>("token");
        QTest::newRow("forgot-password") << false << "" << false << "";
        QTest::newRow("reset-password without token") << true << "" << true << "";
        QTest::newRow("reset-password, token trimmed") << true << " abc " << true << "abc";
        QTest::newRow("a token alone means token mode") << false << "abc" << true << "abc";
        QTest::newRow("blank token") << false << "   " << false << "";
    }
    void routeArguments()
    {
        QFETCH(bool, startInTokenMode);
        QFETCH(QString, tokenArgument);
        QFETCH(bool, tokenMode);
        QFETCH(QString, token);
        PasswordResetModel model;
        model.setStartInTokenMode(startInTokenMode);
        model.setTokenArgument(tokenArgument);
        // Both arguments are set before this call, which works out the mode and the trimmed token
        // that the view then shows.
        model.applyArguments();
        QCOMPARE(model.view().form.tokenMode, tokenMode);
        QCOMPARE(model.view().form.token, token);
    }

    void textsFollowTheMode()
    {
        PasswordResetModel model;
        // With no arguments given, the model starts in email mode, so the single switchMode()
        // below leads to token mode.
        model.applyArguments();
        QCOMPARE(model.view().title, QString("Forgot password?"));
        QCOMPARE(model.view().subtitle, QString("Enter your email and we will send a secure reset link."));
        QCOMPARE(model.view().buttonLabel, QString("Send Reset Email"));
        QCOMPARE(model.view().switchLabel, QString("Already have a reset token?"));
        model.switchMode();
        QCOMPARE(model.view().title, QString("Set new password"));
        QCOMPARE(model.view().subtitle, QString("Paste the token from your email, then choose a new password."));
        QCOMPARE(model.view().buttonLabel, QString("Change Password"));
        QCOMPARE(model.view().switchLabel, QString("Need a new email?"));
    }

    void switchingKeepsTypedText()
    {
        PasswordResetModel model;
        model.applyArguments();
        model.setEmail("ada@example.com");
        model.setToken("tok");
        model.setNewPassword("12345678");
        // One character shorter than the new password, so a switch that copied one field into the
        // other would show.
        model.setConfirmPassword("1234567");
        QList<bool> modes;
        // Connected after the setters, so only the two switches are recorded. The lambda reads the
        // view during the signal, which means the new mode must already be in place when
        // viewChanged is emitted.
        connect(&model, &PasswordResetModel::viewChanged, &model, [&] { modes << model.view().form.tokenMode; });
        model.switchMode();
        model.switchMode();
        // One signal per switch: a second emission would add an entry. The extra parentheses keep
        // the comma in the braces from splitting the macro's arguments.
        QCOMPARE(modes, (QList<bool>{true, false}));
        QCOMPARE(model.view().form.email, QString("ada@example.com"));
        QCOMPARE(model.view().form.token, QString("tok"));
        QCOMPARE(model.view().form.newPassword, QString("12345678"));
        QCOMPARE(model.view().form.confirmPassword, QString("1234567"));
    }

    void completeMessageFallsBack()
    {
        QCOMPARE(password_reset::completeMessage(""), QString("You can sign in with your new password."));
        QCOMPARE(password_reset::completeMessage(password_reset::passwordChangedNotice()),
                 QString("Password changed. You can sign in with the new password."));
        QCOMPARE(password_reset::emailSentNotice(),
                 QString("If that account exists, a Kelvora reset email is on its way."));
    }

    void backGoesToSignIn()
    {
        // Starting from another page makes sure that /signin below is the result of
        // backToSignIn().
        rootAppRouter()->go("/reset-password");
        PasswordResetModel model;
        model.backToSignIn();
        // The whole stack is compared, so the reset page must be gone from it, not merely covered
        // by the sign-in page.
        QCOMPARE(rootAppRouter()->stack(), QStringList{"/signin"});
    }
};

QTEST_GUILESS_MAIN(TestPasswordReset)
#include "tst_password_reset.moc"
