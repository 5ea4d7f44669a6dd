/*
 * Turns the reset card's form into messages and labels, using free functions that keep no state
 * beyond one table of error rules. The checks return an empty string when the input passes and the
 * text to show otherwise, so callers test for emptiness. buildView derives the texts that depend
 * on mode, busy flag and notice from one ResetForm and carries the form along, while the fixed
 * texts come from the defaults in ResetView.
 */
#include "features/account/password_reset_view.h"

#include "features/common/error_text.h"

#include <QStringList>

#include "features/account/sign_in_view.h"

namespace password_reset {

QString ensureAppKey(const QString &appKey)
{
    if (appKey.trimmed().isEmpty())
        return QStringLiteral("This build is missing APP_SHARED_KEY. Restart with the live app key.");
    return {};
}

QString validateEmail(const QString &email)
{
    return sign_in::validateEmail(email);
}

// Only the first failing check is reported: a blank token with a 5-character password yields just
// the token message.
QString validateReset(const QString &token, const QString &password, const QString &confirmPassword)
{
    if (token.trimmed().isEmpty())
        return QStringLiteral("Reset token is required");
    // size() counts UTF-16 units and nothing is trimmed, so eight spaces pass and most emoji count
    // as two.
    if (password.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    if (password != confirmPassword)
        return QStringLiteral("Passwords do not match");
    return {};
}

QString friendlyError(const QString &errorText)
{
    const QString appKeyRejected = QStringLiteral(
        "This build is not authenticated with the live backend. Restart with APP_SHARED_KEY.");
    // Built on the first call and kept for later ones. Order matters: a text holding both
    // invalid_or_expired_reset_token and http_404 gets the expired-link message, because the token
    // rule stands first.
    static const QList<ErrorRule> rules{
        {{QStringLiteral("valid_email_required")}, QStringLiteral("Enter a valid email")},
        {{QStringLiteral("passwords_do_not_match")}, QStringLiteral("Passwords do not match")},
        {{QStringLiteral("password_min_length")}, QStringLiteral("Password must be at least 8 characters")},
        {{QStringLiteral("invalid_or_expired_reset_token")},
         QStringLiteral("That reset link has expired. Request a fresh email.")},
        {{QStringLiteral("http_404")},
         QStringLiteral("The live backend has not been updated with password reset yet.")},
        {{QStringLiteral("mobile_app_key_missing")}, appKeyRejected},
        {{QStringLiteral("app_key_invalid")}, appKeyRejected},
        {{QStringLiteral("http_403")}, appKeyRejected},
        {{QStringLiteral("connection error"), QStringLiteral("XMLHttpRequest onError")},
         QStringLiteral("Unable to reach the backend. Check the server and try again.")},
    };
    return friendlyMessage(errorText, rules, QStringLiteral("Password reset failed. Please try again."));
}

QString initialToken(const QString &tokenArgument)
{
    return tokenArgument.trimmed();
}

// A token argument made only of blanks trims to nothing, so it does not switch the mode by itself.
bool initialTokenMode(bool startInTokenMode, const QString &tokenArgument)
{
    return startInTokenMode || !initialToken(tokenArgument).isEmpty();
}

QString emailSentNotice()
{
    return QStringLiteral("If that account exists, a Kelvora reset email is on its way.");
}

QString passwordChangedNotice()
{
    return QStringLiteral("Password changed. You can sign in with the new password.");
}

QString completeMessage(const QString &notice)
{
    return notice.isEmpty() ? QStringLiteral("You can sign in with your new password.") : notice;
}

ResetView buildView(const ResetForm &form)
{
    ResetView view;
    view.form = form;
    view.title = form.tokenMode ? QStringLiteral("Set new password") : QStringLiteral("Forgot password?");
    view.subtitle = form.tokenMode ? QStringLiteral("Paste the token from your email, then choose a new password.")
                                   : QStringLiteral("Enter your email and we will send a secure reset link.");
    // Busy wins over the mode, so both modes share one label while it is set.
    if (form.busy)
        view.buttonLabel = QStringLiteral("Working...");
    else
        view.buttonLabel = form.tokenMode ? QStringLiteral("Change Password") : QStringLiteral("Send Reset Email");
    view.switchLabel =
        form.tokenMode ? QStringLiteral("Need a new email?") : QStringLiteral("Already have a reset token?");
    // Filled even when the form is not completed; an empty notice picks the fallback.
    view.completeMessage = completeMessage(form.notice);
    return view;
}

} // namespace password_reset
