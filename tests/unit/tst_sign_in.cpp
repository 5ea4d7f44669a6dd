#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "core/state/scope.h"
#include "features/account/sign_in_logic.h"
#include "features/account/sign_in_model.h"

class TestSignIn : public QObject
{
    Q_OBJECT
    Scope m_scope; // the root scope, for the router

private slots:
    void initTestCase()
    {
        m_scope.overrideWith(appEnvProvider, AppEnv{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("k")});
        Scope::setRoot(&m_scope);
    }
    void cleanupTestCase() { Scope::setRoot(nullptr); }

    void validateEmail_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString required = "Email is required";
        const QString invalid = "Enter a valid email";
        QTest::newRow("empty") << "" << required;
        QTest::newRow("only blanks") << "   \t " << required;
        QTest::newRow("plain") << "ada@example.com" << "";
        QTest::newRow("blanks around") << "  ada@example.com  " << "";
        QTest::newRow("one char each part") << "a@b.c" << "";
        QTest::newRow("no full stop after @") << "ada@example" << invalid;
        QTest::newRow("full stop only before @") << "a.b@example" << invalid;
        QTest::newRow("space inside") << "ada lovelace@example.com" << invalid;
        QTest::newRow("no-break space inside") << QString("ada\u00A0x@example.com") << invalid;
        QTest::newRow("two @") << "a@b@c.d" << invalid;
        QTest::newRow("nothing before @") << "@b.c" << invalid;
        QTest::newRow("nothing after last dot") << "a@b." << invalid;
        QTest::newRow("dot right after @") << "a@.c" << invalid;
        QTest::newRow("two dots in domain") << "a@b.c.d" << "";
        QTest::newRow("capitals") << "ADA@EXAMPLE.COM" << "";
    }
    void validateEmail()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(sign_in::validateEmail(value), message);
    }

    void validatePassword_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Password is required";
        QTest::newRow("one") << "a" << "Password must be at least 6 characters";
        QTest::newRow("five") << "abcde" << "Password must be at least 6 characters";
        QTest::newRow("six") << "abcdef" << "";
        QTest::newRow("six spaces count") << "      " << "";
        QTest::newRow("five spaces") << "     " << "Password must be at least 6 characters";
    }
    void validatePassword()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(sign_in::validatePassword(value), message);
    }

    void friendlyError_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("message");
        const QString keyMessage =
            "This desktop build is not authenticated with the live backend. Restart with APP_SHARED_KEY.";
        const QString unreachable = "Unable to reach the backend. Check server/CORS and try again.";
        QTest::newRow("credentials") << "Exception: invalid_credentials" << "Invalid email or password";
        QTest::newRow("credentials beats 403") << "Exception: http_403 invalid_credentials"
                                               << "Invalid email or password";
        QTest::newRow("bearer") << "Exception: missing_bearer_token" << "Session setup failed";
        QTest::newRow("bearer beats key") << "missing_bearer_token app_key_invalid" << "Session setup failed";
        QTest::newRow("key missing") << "Exception: mobile_app_key_missing" << keyMessage;
        QTest::newRow("key invalid") << "Exception: app_key_invalid" << keyMessage;
        QTest::newRow("403") << "Exception: http_403" << keyMessage;
        QTest::newRow("403 beats connection") << "http_403 connection error" << keyMessage;
        QTest::newRow("connection") << "Exception: The connection errored: Connection refused" << unreachable;
        QTest::newRow("xhr") << "XMLHttpRequest onError" << unreachable;
        QTest::newRow("401 without detail") << "Exception: http_401" << "Sign in failed. Please try again.";
        QTest::newRow("request_failed") << "Exception: request_failed" << "Sign in failed. Please try again.";
        QTest::newRow("decoding") << "DecodingError: body is not an object" << "Sign in failed. Please try again.";
        QTest::newRow("case matters") << "INVALID_CREDENTIALS" << "Sign in failed. Please try again.";
    }
    void friendlyError()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, message);
        QCOMPARE(sign_in::friendlyError(errorText), message);
    }

    void layoutRules_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("pillWidth");
        // Narrow: width / 390 within 0.85..1.2; pill 0.82 w within 300..360.
        QTest::newRow("300") << 300.0 << false << 0.85 << 300.0;
        QTest::newRow("390") << 390.0 << false << 1.0 << 319.8;
        QTest::newRow("439") << 439.0 << false << 439.0 / 390 << 359.98;
        QTest::newRow("839") << 839.0 << false << 1.2 << 360.0;
        // Wide from 840: width / 1440 within 0.95..1.12.
        QTest::newRow("840") << 840.0 << true << 0.95 << 360.0;
        QTest::newRow("1440") << 1440.0 << true << 1.0 << 360.0;
        QTest::newRow("1512") << 1512.0 << true << 1.05 << 360.0;
        QTest::newRow("2400") << 2400.0 << true << 1.12 << 360.0;
    }
    void layoutRules()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(double, scale);
        QFETCH(double, pillWidth);
        SignInModel model;
        model.setWindowWidth(width);
        QCOMPARE(model.wide(), wide);
        QVERIFY(qAbs(model.scale() - scale) < 1e-9);
        QVERIFY(qAbs(model.pillWidth() - pillWidth) < 1e-9);
        QCOMPARE(model.passwordHint(), wide ? QString(".......") : QString(7, QChar(0x2022)));
    }

    void topGap_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("gap");
        QTest::newRow("short window clamps to 48") << 200.0 << 1.0 << 48.0;
        QTest::newRow("18 percent") << 600.0 << 1.0 << 108.0;
        QTest::newRow("tall window clamps to 160") << 1000.0 << 1.0 << 160.0;
        QTest::newRow("times the scale") << 600.0 << 1.2 << 129.6;
        QTest::newRow("clamp before the scale") << 1000.0 << 0.85 << 136.0;
    }
    void topGap()
    {
        QFETCH(double, height);
        QFETCH(double, scale);
        QFETCH(double, gap);
        QVERIFY(qAbs(sign_in::narrowTopGap(height, scale) - gap) < 1e-9);
    }

    void busyLabelsDifferByLayout()
    {
        QCOMPARE(sign_in::busyLabel(false), QString("Signing In\u2026"));
        QCOMPARE(sign_in::busyLabel(true), QString("Signing In..."));
    }

    void noErrorsBeforeTheFirstSubmit()
    {
        SignInModel model;
        QSignalSpy marks(&model, &SignInModel::marksChanged);
        model.setEmail("not an email");
        model.setPassword("1");
        model.setEmail("");
        QCOMPARE(marks.count(), 0);
        QVERIFY(model.emailMark().isEmpty());
        QVERIFY(model.emailGlowError().isEmpty());
        QVERIFY(model.passwordMark().isEmpty());
        QVERIFY(!model.submitted());
    }

    void submitMarksInputsAndGlowFollowsTheNextEdit()
    {
        SignInModel model;
        QVERIFY(!model.beginSubmit());
        QVERIFY(model.submitted());
        QCOMPARE(model.emailMark(), QString("Email is required"));
        QCOMPARE(model.passwordMark(), QString("Password is required"));
        // The glow fields turn red only when their text next changes.
        QVERIFY(model.emailGlowError().isEmpty());
        QVERIFY(model.passwordGlowError().isEmpty());

        model.setEmail("ada@");
        QCOMPARE(model.emailMark(), QString("Enter a valid email"));
        QCOMPARE(model.emailGlowError(), QString("Enter a valid email"));
        // Only the edited field's glow moves.
        QCOMPARE(model.passwordMark(), QString("Password is required"));
        QVERIFY(model.passwordGlowError().isEmpty());
        model.setEmail("ada@example.com");
        QVERIFY(model.emailMark().isEmpty());
        QVERIFY(model.emailGlowError().isEmpty());

        model.setPassword("12345");
        QCOMPARE(model.passwordGlowError(), QString("Password must be at least 6 characters"));
        model.setPassword("123456");
        QVERIFY(model.passwordGlowError().isEmpty());
        QVERIFY(model.beginSubmit());
    }

    void submitWithInvalidFieldsClearsTheErrorLineAndStops()
    {
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("short");
        QSignalSpy loading(&model, &SignInModel::loadingChanged);
        model.submit();
        QVERIFY(model.errorText().isEmpty());
        QCOMPARE(model.passwordMark(), QString("Password must be at least 6 characters"));
        QVERIFY(!model.loading());
        QCOMPARE(loading.count(), 0);
    }

    void eyeButtonFlipsObscured()
    {
        SignInModel model;
        QVERIFY(model.obscured());
        QCOMPARE(model.showPasswordTip(), QString("Show password"));
        model.toggleObscured();
        QVERIFY(!model.obscured());
        QCOMPARE(model.showPasswordTip(), QString("Hide password"));
        model.toggleObscured();
        QVERIFY(model.obscured());
    }

    void backPopsOrGoesToSplash()
    {
        AppRouter *router = rootAppRouter();
        SignInModel model;
        router->go("/signin");
        model.back();
        QCOMPARE(router->location(), QString("/splash"));

        router->go("/splash");
        router->push("/signin");
        model.back();
        QCOMPARE(router->stack(), QStringList{"/splash"});
    }

    void linksGoToTheirPaths()
    {
        AppRouter *router = rootAppRouter();
        SignInModel model;
        model.openForgotPassword();
        QCOMPARE(router->location(), QString("/forgot-password"));
        model.openRegister();
        QCOMPARE(router->location(), QString("/register"));
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_sign_in.moc"
