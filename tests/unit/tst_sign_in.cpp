/*
 * Checks the sign-in page's rules in two layers. Tables cover the plain functions that validate
 * fields and translate error texts; the later tests drive a SignInModel through edits, submits and
 * links and read the outcome back from view(). Each of those tests makes its own model, but the
 * router is shared for the whole run and keeps its place from one test to the next. In the
 * validators an empty message means that the value is accepted.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "features/account/sign_in_model.h"
#include "features/account/sign_in_view.h"
#include "test_scope.h"

#include <memory>

class TestSignIn : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootScope> m_scope; // for the router

private slots:
    // Runs once before the first test. The scope has to exist before rootAppRouter() is used, and
    // it is held until the last test is over.
    void initTestCase() { m_scope = std::make_unique<RootScope>(); }
    void cleanupTestCase() { m_scope.reset(); }

    // An address passes when, after trimming, it has one @ with text before it and a dot in the
    // domain with text on both sides. Blanks inside are refused.
    void validateEmail_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString required = "Email is required";
        const QString invalid = "Enter a valid email";
        QTest::newRow("empty") << "" << required;
        // Trimming comes first, so blanks alone count as a missing address and not as a malformed
        // one.
        QTest::newRow("only blanks") << "   \t " << required;
        QTest::newRow("plain") << "ada@example.com" << "";
        QTest::newRow("blanks around") << "  ada@example.com  " << "";
        QTest::newRow("one char each part") << "a@b.c" << "";
        QTest::newRow("no full stop after @") << "ada@example" << invalid;
        // The dot before the @ does not help: "example" on its own has none.
        QTest::newRow("full stop only before @") << "a.b@example" << invalid;
        QTest::newRow("space inside") << "ada lovelace@example.com" << invalid;
        // The no-break space is not an ASCII blank, so a check for plain spaces and tabs alone
        // would let it through.
        QTest::newRow("no-break space inside") << QString("ada\u00A0x@example.com") << invalid;
        QTest::newRow("two @") << "a@b@c.d" << invalid;
        QTest::newRow("nothing before @") << "@b.c" << invalid;
        // A dot in the domain is not enough; at least one character must follow it, and by the
        // next row one must also stand before it.
        QTest::newRow("nothing after last dot") << "a@b." << invalid;
        QTest::newRow("dot right after @") << "a@.c" << invalid;
        // Further dots are fine: "b.c.d" still has a dot with text on each side.
        QTest::newRow("two dots in domain") << "a@b.c.d" << "";
        QTest::newRow("capitals") << "ADA@EXAMPLE.COM" << "";
    }
    void validateEmail()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(sign_in::validateEmail(value), message);
    }

    // The limit of six counts characters as typed. Unlike the e-mail, the password is not trimmed,
    // so blanks are part of it and six of them pass.
    void validatePassword_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Password is required";
        QTest::newRow("one") << "a" << "Password must be at least 6 characters";
        QTest::newRow("five") << "abcde" << "Password must be at least 6 characters";
        QTest::newRow("six") << "abcdef" << "";
        QTest::newRow("six spaces count") << "      " << "";
        // Five blanks are too short but not missing: the "required" message is kept for a truly
        // empty field.
        QTest::newRow("five spaces") << "     " << "Password must be at least 6 characters";
    }
    void validatePassword()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(sign_in::validatePassword(value), message);
    }

    // The error text is searched for known codes, wherever in it they stand, and the first rule
    // that matches gives the message. Rows with two codes fix the order of the rules; a text with
    // no known code gets the general message.
    void friendlyError_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("message");
        const QString keyMessage =
            "This desktop build is not authenticated with the live backend. Restart with APP_SHARED_KEY.";
        const QString unreachable = "Unable to reach the backend. Check server/CORS and try again.";
        QTest::newRow("credentials") << "Exception: invalid_credentials" << "Invalid email or password";
        // A 403 alone is explained as a key problem, so the credentials code has to be looked for
        // first or a wrong password would be reported as a badly set up build.
        QTest::newRow("credentials beats 403") << "Exception: http_403 invalid_credentials"
                                               << "Invalid email or password";
        QTest::newRow("bearer") << "Exception: missing_bearer_token" << "Session setup failed";
        QTest::newRow("bearer beats key") << "missing_bearer_token app_key_invalid" << "Session setup failed";
        QTest::newRow("key missing") << "Exception: mobile_app_key_missing" << keyMessage;
        QTest::newRow("key invalid") << "Exception: app_key_invalid" << keyMessage;
        QTest::newRow("403") << "Exception: http_403" << keyMessage;
        // The status is the more exact reason, so it is tested before the wording about the
        // connection.
        QTest::newRow("403 beats connection") << "http_403 connection error" << keyMessage;
        QTest::newRow("connection") << "Exception: The connection errored: Connection refused" << unreachable;
        QTest::newRow("xhr") << "XMLHttpRequest onError" << unreachable;
        // A bare 401 does not prove that the password was wrong, so it is not reported as such;
        // that takes the invalid_credentials code.
        QTest::newRow("401 without detail") << "Exception: http_401" << "Sign in failed. Please try again.";
        QTest::newRow("request_failed") << "Exception: request_failed" << "Sign in failed. Please try again.";
        QTest::newRow("decoding") << "DecodingError: body is not an object" << "Sign in failed. Please try again.";
        // Codes are matched with case, so the capital form counts as unknown.
        QTest::newRow("case matters") << "INVALID_CREDENTIALS" << "Sign in failed. Please try again.";
    }
    void friendlyError()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, message);
        QCOMPARE(sign_in::friendlyError(errorText), message);
    }

    // Where things sit is QML's (tst_account_pages_ui); the texts of both
    // layouts are here.
    void layoutTexts()
    {
        SignInModel model;
        // The two layouts differ in the character used: seven bullets here, seven full stops in
        // the wide one.
        QCOMPARE(model.view().passwordHint, QString(7, QChar(0x2022)));
        QCOMPARE(model.view().widePasswordHint, QString("......."));
        QCOMPARE(model.view().buttonLabel, QString("Sign In"));
        QCOMPARE(model.view().wideButtonLabel, QString("Sign In"));
        // The busy state is set by hand on a form, so both labels can be checked without starting
        // a sign-in.
        sign_in::SignInForm busy;
        busy.loading = true;
        QCOMPARE(sign_in::buildView(busy).buttonLabel, sign_in::busyLabel(false));
        QCOMPARE(sign_in::buildView(busy).wideButtonLabel, sign_in::busyLabel(true));
    }

    void busyLabelsDifferByLayout()
    {
        // One ellipsis character here against three full stops in the wide layout; the comparison
        // is exact, so they cannot be swapped.
        QCOMPARE(sign_in::busyLabel(false), QString("Signing In\u2026"));
        QCOMPARE(sign_in::busyLabel(true), QString("Signing In..."));
    }

    void noErrorsBeforeTheFirstSubmit()
    {
        SignInModel model;
        QStringList marksSeen;
        // Looks at every change as it is signalled, so a mark that appeared during one edit and
        // went away with the next would still be caught.
        connect(&model, &SignInModel::viewChanged, &model, [&] {
            const sign_in::SignInView &v = model.view();
            marksSeen << v.form.emailMark + v.form.passwordMark + v.form.emailGlowError + v.form.passwordGlowError;
        });
        model.setEmail("not an email");
        model.setPassword("1");
        model.setEmail("");
        // The list length also fixes that each of the three edits signals once. An entry is empty
        // only if all four joined texts are.
        QCOMPARE(marksSeen, QStringList(3, QString())); // three edits, never a mark
        QVERIFY(model.view().form.emailMark.isEmpty());
        QVERIFY(model.view().form.emailGlowError.isEmpty());
        QVERIFY(model.view().form.passwordMark.isEmpty());
        QVERIFY(!model.view().form.submitted);
    }

    void submitMarksInputsAndGlowFollowsTheNextEdit()
    {
        SignInModel model;
        // A failed attempt has a lasting effect: it sets submitted, and from then on the marks
        // follow the text at each edit.
        QVERIFY(!model.beginSubmit());
        QVERIFY(model.view().form.submitted);
        QCOMPARE(model.view().form.emailMark, QString("Email is required"));
        QCOMPARE(model.view().form.passwordMark, QString("Password is required"));
        // The glow fields turn red only when their text next changes.
        QVERIFY(model.view().form.emailGlowError.isEmpty());
        QVERIFY(model.view().form.passwordGlowError.isEmpty());

        // The glow is worked out only for the field being edited, so this edit sets it for the
        // e-mail while the password keeps its mark without a glow.
        model.setEmail("ada@");
        QCOMPARE(model.view().form.emailMark, QString("Enter a valid email"));
        QCOMPARE(model.view().form.emailGlowError, QString("Enter a valid email"));
        // Only the edited field's glow moves.
        QCOMPARE(model.view().form.passwordMark, QString("Password is required"));
        QVERIFY(model.view().form.passwordGlowError.isEmpty());
        model.setEmail("ada@example.com");
        QVERIFY(model.view().form.emailMark.isEmpty());
        QVERIFY(model.view().form.emailGlowError.isEmpty());

        // The password has been marked since the submit, but its glow appears only now, with its
        // own first edit after it.
        model.setPassword("12345");
        QCOMPARE(model.view().form.passwordGlowError, QString("Password must be at least 6 characters"));
        model.setPassword("123456");
        QVERIFY(model.view().form.passwordGlowError.isEmpty());
        // Both fields are valid by now, and the same call that returned false at the start returns
        // true.
        QVERIFY(model.beginSubmit());
    }

    void submitWithInvalidFieldsClearsTheErrorLineAndStops()
    {
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("short");
        bool everLoading = false;
        // Checking loading only after submit() would miss a short switch to true and back, so
        // every change is watched.
        connect(&model, &SignInModel::viewChanged, &model, [&] { everLoading |= model.view().form.loading; });
        model.submit();
        QVERIFY(model.view().form.errorText.isEmpty());
        // A fault in a field is told by that field's mark; the error line stays empty. "short" has
        // five characters, one too few.
        QCOMPARE(model.view().form.passwordMark, QString("Password must be at least 6 characters"));
        QVERIFY(!model.view().form.loading);
        QVERIFY(!everLoading);
    }

    void eyeButtonFlipsObscured()
    {
        SignInModel model;
        QVERIFY(model.view().form.obscured);
        // The tip names what a click will do, not the present state, so an obscured password reads
        // "Show password".
        QCOMPARE(model.view().showPasswordTip, QString("Show password"));
        model.toggleObscured();
        QVERIFY(!model.view().form.obscured);
        QCOMPARE(model.view().showPasswordTip, QString("Hide password"));
        model.toggleObscured();
        QVERIFY(model.view().form.obscured);
    }

    void backPopsOrGoesToSplash()
    {
        AppRouter *router = rootAppRouter();
        SignInModel model;
        // go leaves no page underneath to return to, so back() has to choose the splash itself.
        router->go("/signin");
        model.back();
        QCOMPARE(router->location(), QString("/splash"));

        router->go("/splash");
        router->push("/signin");
        model.back();
        // Both cases end at the splash, so the location alone could not tell them apart. The
        // single entry shows that the pushed page was taken off and no second splash was added.
        QCOMPARE(router->stack(), QStringList{"/splash"});
    }

    void linksGoToTheirPaths()
    {
        AppRouter *router = rootAppRouter();
        SignInModel model;
        // Only the destination is compared, so this test does not depend on where the previous one
        // left the router.
        model.openForgotPassword();
        QCOMPARE(router->location(), QString("/forgot-password"));
        model.openRegister();
        QCOMPARE(router->location(), QString("/register"));
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_sign_in.moc"
