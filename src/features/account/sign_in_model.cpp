#include "features/account/sign_in_model.h"

#include <QPointer>
#include <QVariantMap>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "features/account/sign_in_logic.h"

namespace {

// The session's sign-in, its controller read only when a sign-in starts.
QCoro::Task<> signInThroughSession(QString email, QString password)
{
    AuthController *controller = Scope::root()->controller(authControllerProvider);
    QCoro::Task<AuthSessionState> signIn = controller->signIn(email, password);
    co_await std::move(signIn);
}

} // namespace

SignInModel::SignInModel(QObject *parent) : QObject(parent)
{
    connect(this, &SignInModel::layoutChanged, this, &SignInModel::buttonLabelChanged);
    connect(this, &SignInModel::loadingChanged, this, &SignInModel::buttonLabelChanged);
}

void SignInModel::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    m_windowWidth = width;
    emit layoutChanged();
}

void SignInModel::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_windowHeight))
        return;
    m_windowHeight = height;
    emit layoutChanged();
}

bool SignInModel::wide() const
{
    return sign_in::isWideLayout(m_windowWidth);
}

qreal SignInModel::scale() const
{
    return wide() ? sign_in::wideScale(m_windowWidth) : sign_in::narrowScale(m_windowWidth);
}

qreal SignInModel::topGap() const
{
    // A desktop window has no safe-area or on-screen keyboard insets.
    return sign_in::narrowTopGap(m_windowHeight, sign_in::narrowScale(m_windowWidth));
}

qreal SignInModel::pillWidth() const
{
    return sign_in::narrowPillWidth(m_windowWidth);
}

QString SignInModel::passwordHint() const
{
    return sign_in::passwordHint(wide());
}

QString SignInModel::buttonLabel() const
{
    return m_loading ? sign_in::busyLabel(wide()) : QStringLiteral("Sign In");
}

QString SignInModel::paragraph() const
{
    return QStringLiteral("Monitor live device state, control optimization, review rewards, and configure LAN "
                          "inverter paths from a dedicated Kelvora console.");
}

QVariantList SignInModel::chips() const
{
    auto chip = [](const char *icon, const char *label) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), QString::fromLatin1(label)}};
    };
    return {chip("lan_cyan", "LAN inverter setup"), chip("sparkle_cyan", "AI optimization"),
            chip("verified_user_cyan", "Consent-first control")};
}

QString SignInModel::footnote() const
{
    return QStringLiteral("BLE / QR onboarding stays mobile-only. Desktop is your post-login command center.");
}

QString SignInModel::showPasswordTip() const
{
    return m_obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password");
}

void SignInModel::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
    if (m_submitted) {
        m_emailGlowError = sign_in::validateEmail(m_email);
        remark();
    }
}

void SignInModel::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
    if (m_submitted) {
        m_passwordGlowError = sign_in::validatePassword(m_password);
        remark();
    }
}

// Once submitted, the form re-validates every input on each edit; a glow
// field only follows edits of its own text (done by the setters).
void SignInModel::remark()
{
    m_emailMark = sign_in::validateEmail(m_email);
    m_passwordMark = sign_in::validatePassword(m_password);
    emit marksChanged();
}

bool SignInModel::beginSubmit()
{
    if (!m_submitted) {
        m_submitted = true;
        emit submittedChanged();
    }
    setErrorText({});
    // The marks on the inputs show at once; the glow fields keep their
    // state until the next edit of their text.
    remark();
    return m_emailMark.isEmpty() && m_passwordMark.isEmpty();
}

void SignInModel::submit()
{
    if (m_loading)
        return;
    SignInServices services{Scope::root()->read(appEnvProvider).appKey, &signInThroughSession};
    // The task runs to its end on its own; the model's guard covers a closed screen.
    QCoro::Task<> run = submitWith(std::move(services));
    Q_UNUSED(run);
}

QCoro::Task<> SignInModel::submitWith(SignInServices services)
{
    if (m_loading)
        co_return;
    if (!beginSubmit())
        co_return;
    if (services.appKey.trimmed().isEmpty()) {
        setErrorText(sign_in::missingAppKeyMessage());
        co_return;
    }
    setLoading(true);
    QPointer<SignInModel> self(this);
    QString failure;
    bool failed = false;
    try {
        QCoro::Task<> signIn = services.signIn(m_email.trimmed(), m_password);
        co_await std::move(signIn);
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        setErrorText(sign_in::friendlyError(failure));
    else
        rootAppRouter()->go(QStringLiteral("/home"));
    // The router may have closed this screen already.
    if (self)
        setLoading(false);
}

void SignInModel::toggleObscured()
{
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

void SignInModel::back()
{
    AppRouter *router = rootAppRouter();
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/splash"));
}

void SignInModel::openForgotPassword()
{
    rootAppRouter()->go(QStringLiteral("/forgot-password"));
}

void SignInModel::openRegister()
{
    rootAppRouter()->go(QStringLiteral("/register"));
}

void SignInModel::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void SignInModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}
