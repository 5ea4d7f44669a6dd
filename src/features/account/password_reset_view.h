#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Rules and view of the password reset card, free of any screen so every
// case can be tested. Sizes and the breakpoint between the layouts are QML's.
namespace password_reset {

// Empty application key (after trimming): the message; otherwise empty.
QString ensureAppKey(const QString &appKey);
// The e-mail check, the same rule and words as the sign-in form.
QString validateEmail(const QString &email);
// In order: token blank; new password (as typed) under 8 characters; the
// two passwords differ. Empty when all pass.
QString validateReset(const QString &token, const QString &password, const QString &confirmPassword);

// The message for a failed request, found by searching the error's text form
// for known codes in a fixed order; the first match wins.
QString friendlyError(const QString &errorText);

// The reset link's token as the card uses it: trimmed, absent counted as empty.
QString initialToken(const QString &tokenArgument);
// Token mode when the route asks for it or a token came with the link.
bool initialTokenMode(bool startInTokenMode, const QString &tokenArgument);

QString emailSentNotice();
QString passwordChangedNotice();
// The completed card's message: the notice, or a fallback when there is none.
QString completeMessage(const QString &notice);

// The card's state: what is typed, the mode and the outcome so far.
struct ResetForm
{
    Q_GADGET
    QML_VALUE_TYPE(resetForm)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString token MEMBER token)
    Q_PROPERTY(QString newPassword MEMBER newPassword)
    Q_PROPERTY(QString confirmPassword MEMBER confirmPassword)
    Q_PROPERTY(bool tokenMode MEMBER tokenMode)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(QString notice MEMBER notice)
    Q_PROPERTY(QString error MEMBER error)
    Q_PROPERTY(bool completed MEMBER completed)

public:
    QString email;
    QString token;
    QString newPassword;
    QString confirmPassword;
    bool tokenMode = false;
    bool busy = false;
    QString notice;
    QString error;
    bool completed = false;

    bool operator==(const ResetForm &) const = default;
};

// Everything the card shows; QML reads it as `model.view`.
struct ResetView
{
    Q_GADGET
    QML_VALUE_TYPE(resetView)
    Q_PROPERTY(password_reset::ResetForm form MEMBER form)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString buttonLabel MEMBER buttonLabel)
    Q_PROPERTY(QString switchLabel MEMBER switchLabel)
    Q_PROPERTY(QString completeMessage MEMBER completeMessage)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString heroText MEMBER heroText)
    Q_PROPERTY(QString tokenLabel MEMBER tokenLabel)
    Q_PROPERTY(QString tokenHint MEMBER tokenHint)
    Q_PROPERTY(QString newPasswordLabel MEMBER newPasswordLabel)
    Q_PROPERTY(QString newPasswordHint MEMBER newPasswordHint)
    Q_PROPERTY(QString confirmLabel MEMBER confirmLabel)
    Q_PROPERTY(QString confirmHint MEMBER confirmHint)
    Q_PROPERTY(QString emailLabel MEMBER emailLabel)
    Q_PROPERTY(QString emailHint MEMBER emailHint)
    Q_PROPERTY(QString completeTitle MEMBER completeTitle)
    Q_PROPERTY(QString backToSignInLabel MEMBER backToSignInLabel)

public:
    ResetForm form; // what is typed, as typed

    QString title;
    QString subtitle;
    QString buttonLabel;
    QString switchLabel;
    QString completeMessage;

    QString headline = QStringLiteral("Account recovery,\nwithout the drama.");
    QString heroText = QStringLiteral("We email a secure one-time reset link. The backend stores only a token hash "
                                      "and signs out old sessions after the password changes.");
    QString tokenLabel = QStringLiteral("Reset Token");
    QString tokenHint = QStringLiteral("Paste reset token");
    QString newPasswordLabel = QStringLiteral("New Password");
    QString newPasswordHint = QStringLiteral("At least 8 characters");
    QString confirmLabel = QStringLiteral("Confirm Password");
    QString confirmHint = QStringLiteral("Repeat new password");
    QString emailLabel = QStringLiteral("Email Address");
    QString emailHint = QStringLiteral("Enter your email");
    QString completeTitle = QStringLiteral("Password updated");
    QString backToSignInLabel = QStringLiteral("Back to Sign In");

    bool operator==(const ResetView &) const = default;
};

ResetView buildView(const ResetForm &form);

} // namespace password_reset
