#include "features/account/password_reset_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "features/account/password_reset_logic.h"
#include "repositories/auth_repository.h"
#include "app/providers/repository_providers.h"

#include <QPointer>

namespace {

// The text form of a failure, which the friendly-error table searches.
QString textOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace

PasswordResetModel::PasswordResetModel(QObject *parent) : QObject(parent)
{
    connect(this, &PasswordResetModel::busyChanged, this, &PasswordResetModel::buttonLabelChanged);
    connect(this, &PasswordResetModel::tokenModeChanged, this, &PasswordResetModel::buttonLabelChanged);
}

void PasswordResetModel::componentComplete()
{
    applyArguments();
}

void PasswordResetModel::applyArguments()
{
    setToken(password_reset::initialToken(m_tokenArgument));
    setTokenMode(password_reset::initialTokenMode(m_startInTokenMode, m_tokenArgument));
}

void PasswordResetModel::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    m_windowWidth = width;
    emit layoutChanged();
}

bool PasswordResetModel::wide() const
{
    return password_reset::isWideLayout(m_windowWidth);
}

qreal PasswordResetModel::scale() const
{
    return wide() ? password_reset::wideScale(m_windowWidth) : password_reset::narrowCardScale(m_windowWidth);
}

void PasswordResetModel::setEmail(const QString &value)
{
    if (value == m_email)
        return;
    m_email = value;
    emit emailChanged();
}

void PasswordResetModel::setToken(const QString &value)
{
    if (value == m_token)
        return;
    m_token = value;
    emit tokenChanged();
}

void PasswordResetModel::setNewPassword(const QString &value)
{
    if (value == m_newPassword)
        return;
    m_newPassword = value;
    emit newPasswordChanged();
}

void PasswordResetModel::setConfirmPassword(const QString &value)
{
    if (value == m_confirmPassword)
        return;
    m_confirmPassword = value;
    emit confirmPasswordChanged();
}

QString PasswordResetModel::title() const
{
    return m_tokenMode ? QStringLiteral("Set new password") : QStringLiteral("Forgot password?");
}

QString PasswordResetModel::subtitle() const
{
    return m_tokenMode ? QStringLiteral("Paste the token from your email, then choose a new password.")
                       : QStringLiteral("Enter your email and we will send a secure reset link.");
}

QString PasswordResetModel::buttonLabel() const
{
    if (m_busy)
        return QStringLiteral("Working...");
    return m_tokenMode ? QStringLiteral("Change Password") : QStringLiteral("Send Reset Email");
}

QString PasswordResetModel::switchLabel() const
{
    return m_tokenMode ? QStringLiteral("Need a new email?") : QStringLiteral("Already have a reset token?");
}

QString PasswordResetModel::completeMessage() const
{
    return password_reset::completeMessage(m_notice);
}

QString PasswordResetModel::heroText() const
{
    return QStringLiteral("We email a secure one-time reset link. The backend stores only a token hash and signs "
                          "out old sessions after the password changes.");
}

void PasswordResetModel::submit()
{
    if (m_busy)
        return;
    Scope *scope = Scope::root();
    PasswordResetServices services{scope->read(appEnvProvider).appKey, scope->read(authRepositoryProvider)};
    // The task runs to its end on its own; the model's guard covers a closed screen.
    QCoro::Task<> run = m_tokenMode ? resetPassword(std::move(services)) : requestEmail(std::move(services));
    Q_UNUSED(run);
}

QCoro::Task<> PasswordResetModel::requestEmail(PasswordResetServices services)
{
    if (m_busy)
        co_return;
    setError({});
    setNotice({});
    QString problem = password_reset::ensureAppKey(services.appKey);
    if (problem.isEmpty())
        problem = password_reset::validateEmail(m_email);
    if (!problem.isEmpty()) {
        setError(problem);
        co_return;
    }
    setBusy(true);
    QPointer<PasswordResetModel> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<> request = services.repository->requestPasswordReset(m_email.trimmed());
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setError(password_reset::friendlyError(textOf(failure)));
    } else {
        // The same notice whether or not the address has an account.
        setTokenMode(true);
        setNotice(password_reset::emailSentNotice());
    }
    setBusy(false);
}

QCoro::Task<> PasswordResetModel::resetPassword(PasswordResetServices services)
{
    if (m_busy)
        co_return;
    setError({});
    setNotice({});
    QString problem = password_reset::ensureAppKey(services.appKey);
    if (problem.isEmpty())
        problem = password_reset::validateReset(m_token, m_newPassword, m_confirmPassword);
    if (!problem.isEmpty()) {
        setError(problem);
        co_return;
    }
    setBusy(true);
    QPointer<PasswordResetModel> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<> request =
            services.repository->resetPassword(m_token.trimmed(), m_newPassword, m_confirmPassword);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setError(password_reset::friendlyError(textOf(failure)));
    } else {
        setCompleted(true);
        setNotice(password_reset::passwordChangedNotice());
    }
    setBusy(false);
}

void PasswordResetModel::switchMode()
{
    setTokenMode(!m_tokenMode);
    setNotice({});
    setError({});
}

void PasswordResetModel::backToSignIn()
{
    rootAppRouter()->go(QStringLiteral("/signin"));
}

void PasswordResetModel::setTokenMode(bool on)
{
    if (on == m_tokenMode)
        return;
    m_tokenMode = on;
    emit tokenModeChanged();
}

void PasswordResetModel::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

void PasswordResetModel::setNotice(const QString &text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    emit noticeChanged();
}

void PasswordResetModel::setError(const QString &text)
{
    if (text == m_error)
        return;
    m_error = text;
    emit errorChanged();
}

void PasswordResetModel::setCompleted(bool on)
{
    if (on == m_completed)
        return;
    m_completed = on;
    emit completedChanged();
}
