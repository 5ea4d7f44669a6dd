/*
 * Drives the password reset card from one form, m_form. Every edit goes through change(), which
 * rebuilds the whole view from the form, so the view is never altered on its own. submit() picks
 * the request for the current mode; both requests clear old messages, collect the first problem
 * found and hand it to send(), which either shows it or runs the request and writes the outcome
 * into the form. The form's busy flag keeps a second request from starting meanwhile.
 */
#include "features/account/password_reset_model.h"


#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/repository_providers.h"
#include "core/state/async_value.h"
#include "features/common/view_update.h"

using password_reset::ResetForm;

PasswordResetModel::PasswordResetModel(QObject *parent) : ScreenModel(parent) { }

template<class F>
void PasswordResetModel::change(F edit)
{
    // An edit may set several fields, and the view is rebuilt once after all of them.
    edit(m_form);
    rebuild();
}

void PasswordResetModel::rebuild()
{
    publish(password_reset::buildView(m_form));
}

void PasswordResetModel::publish(password_reset::ResetView next)
{
    updateIfChanged(m_view, std::move(next), this, &PasswordResetModel::viewChanged);
}

// QML calls this after it has assigned the properties; in the constructor the route arguments
// would still hold their defaults.
void PasswordResetModel::componentComplete()
{
    applyArguments();
}

// Overwrites the token and the mode but leaves the other fields. Arguments set later have no
// effect until this is called again.
void PasswordResetModel::applyArguments()
{
    change([this](ResetForm &form) {
        form.token = password_reset::initialToken(m_tokenArgument);
        form.tokenMode = password_reset::initialTokenMode(m_startInTokenMode, m_tokenArgument);
    });
}

void PasswordResetModel::setEmail(const QString &value)
{
    change([&](ResetForm &form) { form.email = value; });
}

void PasswordResetModel::setToken(const QString &value)
{
    change([&](ResetForm &form) { form.token = value; });
}

void PasswordResetModel::setNewPassword(const QString &value)
{
    change([&](ResetForm &form) { form.newPassword = value; });
}

void PasswordResetModel::setConfirmPassword(const QString &value)
{
    change([&](ResetForm &form) { form.confirmPassword = value; });
}

void PasswordResetModel::submit()
{
    // The task runs to its end on its own; its guard covers a closed screen.
    QCoro::Task<> run = m_form.tokenMode ? resetPassword() : requestEmail();
    Q_UNUSED(run);
}

template<class Request, class Succeed>
QCoro::Task<> PasswordResetModel::send(QString problem, Request request, Succeed succeed)
{
    // A problem ends the attempt before busy is set, so the card stays usable.
    if (!problem.isEmpty()) {
        change([&](ResetForm &form) { form.error = problem; });
        co_return;
    }
    // A QCoro task starts running when called, so busy is already set when submit() returns and a
    // quick second press is ignored.
    change([](ResetForm &form) { form.busy = true; });
    const PageGuard<PasswordResetModel> self(this);
    // Held here: the request needs its repository until it ends.
    const std::shared_ptr<AuthRepository> repository = read(authRepositoryProvider);
    // Kept for later so that success and failure share one path, with the guard tested before the
    // form is touched.
    std::exception_ptr failure;
    try {
        QCoro::Task<> sent = request(*repository);
        co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The outcome and the end of busy go into one edit, so no view shows one without the other.
    change([&](ResetForm &form) {
        if (failure)
            form.error = password_reset::friendlyError(describeException(failure));
        else
            succeed(form);
        form.busy = false;
    });
}

// The application key is checked before any field, so its message hides a faulty address or
// password.
QString PasswordResetModel::beginRequest()
{
    change([](ResetForm &form) {
        form.error.clear();
        form.notice.clear();
    });
    return password_reset::ensureAppKey(read(appEnvProvider).appKey);
}

QCoro::Task<> PasswordResetModel::requestEmail()
{
    // Tested before beginRequest(), which would otherwise clear the card's messages while a
    // request is running.
    if (m_form.busy)
        co_return;
    QString problem = beginRequest();
    if (problem.isEmpty())
        problem = password_reset::validateEmail(m_form.email);
    // The request works on this copy, so typing during the wait does not alter what is sent.
    const QString email = m_form.email.trimmed();
    // Held in a named task: temporaries must not live across a co_await.
    QCoro::Task<> sending = send(
        problem,
        [email](const AuthRepository &repository) { return repository.requestPasswordReset(email); },
        [](ResetForm &form) {
            // The same notice whether or not the address has an account.
            form.tokenMode = true;
            form.notice = password_reset::emailSentNotice();
        });
    co_await std::move(sending);
}

QCoro::Task<> PasswordResetModel::resetPassword()
{
    if (m_form.busy)
        co_return;
    QString problem = beginRequest();
    if (problem.isEmpty())
        problem = password_reset::validateReset(m_form.token, m_form.newPassword, m_form.confirmPassword);
    // Only the token is trimmed; spaces around a password belong to it and are sent.
    const QString token = m_form.token.trimmed();
    const QString password = m_form.newPassword;
    const QString confirm = m_form.confirmPassword;
    QCoro::Task<> sending = send(
        problem,
        [token, password, confirm](const AuthRepository &repository) {
            return repository.resetPassword(token, password, confirm);
        },
        [](ResetForm &form) {
            // Nothing in this class sets it back to false, so the completed state lasts as long as
            // the model.
            form.completed = true;
            form.notice = password_reset::passwordChangedNotice();
        });
    co_await std::move(sending);
}

// Works while busy too: the running request goes on, and an e-mail request that then succeeds sets
// token mode whatever the mode is by that time.
void PasswordResetModel::switchMode()
{
    change([](ResetForm &form) {
        form.tokenMode = !form.tokenMode;
        form.notice.clear();
        form.error.clear();
    });
}

void PasswordResetModel::backToSignIn()
{
    read(appRouterProvider)->go(QStringLiteral("/signin"));
}
