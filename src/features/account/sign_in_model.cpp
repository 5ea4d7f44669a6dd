#include "features/account/sign_in_model.h"

#include <QPointer>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "core/state/async_value.h"
#include "features/common/view_update.h"

SignInModel::SignInModel(QObject *parent) : ScreenModel(parent)
{
    // Opened because the session ended: keep the e-mail and say why.
    if (const std::optional<SessionEnd> ended = read(sessionEndedProvider)) {
        if (QPointer<Scope> scope = this->scope())
            scope->set(sessionEndedProvider, std::nullopt);
        m_form.email = ended->email;
        m_form.errorText = sign_in::sessionEndedMessage();
        rebuild();
    }
}

template<class F>
void SignInModel::change(F edit)
{
    edit(m_form);
    rebuild();
}

void SignInModel::rebuild()
{
    publish(sign_in::buildView(m_form));
}

void SignInModel::publish(sign_in::SignInView next)
{
    updateIfChanged(m_view, std::move(next), this, &SignInModel::viewChanged);
}

// Once submitted, the form re-validates every input on each edit; a glow
// field only follows edits of its own text (done by the setters).
void SignInModel::remark(sign_in::SignInForm &form)
{
    form.emailMark = sign_in::validateEmail(form.email);
    form.passwordMark = sign_in::validatePassword(form.password);
}

void SignInModel::setEmail(const QString &email)
{
    if (email == m_form.email)
        return;
    change([&](sign_in::SignInForm &form) {
        form.email = email;
        if (form.submitted) {
            form.emailGlowError = sign_in::validateEmail(form.email);
            remark(form);
        }
    });
}

void SignInModel::setPassword(const QString &password)
{
    if (password == m_form.password)
        return;
    change([&](sign_in::SignInForm &form) {
        form.password = password;
        if (form.submitted) {
            form.passwordGlowError = sign_in::validatePassword(form.password);
            remark(form);
        }
    });
}

bool SignInModel::beginSubmit()
{
    // The marks on the inputs show at once; the glow fields keep their
    // state until the next edit of their text.
    change([](sign_in::SignInForm &form) {
        form.submitted = true;
        form.errorText.clear();
        remark(form);
    });
    return m_form.emailMark.isEmpty() && m_form.passwordMark.isEmpty();
}

void SignInModel::submit()
{
    // The task runs to its end on its own; its guard covers a closed screen.
    QCoro::Task<> run = runSubmit();
    Q_UNUSED(run);
}

QCoro::Task<> SignInModel::runSubmit()
{
    if (m_form.loading)
        co_return;
    if (!beginSubmit())
        co_return;
    if (read(appEnvProvider).appKey.trimmed().isEmpty()) {
        change([](sign_in::SignInForm &form) { form.errorText = sign_in::missingAppKeyMessage(); });
        co_return;
    }
    change([](sign_in::SignInForm &form) { form.loading = true; });
    const PageGuard<SignInModel> self(this);
    AppRouter *router = read(appRouterProvider).get();
    std::exception_ptr failure;
    try {
        QCoro::Task<AuthSessionState> signIn =
            controller(authControllerProvider)->signIn(m_form.email.trimmed(), m_form.password);
        co_await std::move(signIn);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        change([&](sign_in::SignInForm &form) {
            form.errorText = sign_in::friendlyError(describeException(failure));
        });
    else
        router->go(QStringLiteral("/home"));
    // The router may have closed this screen already.
    if (self)
        change([](sign_in::SignInForm &form) { form.loading = false; });
}

void SignInModel::toggleObscured()
{
    change([](sign_in::SignInForm &form) { form.obscured = !form.obscured; });
}

void SignInModel::back()
{
    navigateBack(QStringLiteral("/splash"));
}

void SignInModel::openForgotPassword()
{
    read(appRouterProvider)->go(QStringLiteral("/forgot-password"));
}

void SignInModel::openRegister()
{
    read(appRouterProvider)->go(QStringLiteral("/register"));
}
