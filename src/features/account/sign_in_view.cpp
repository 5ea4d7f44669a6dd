/*
 * Supplies the sign-in form's checks, its messages and the complete view that SignInModel
 * publishes after each change of the form. The model stores the check results as marks and submits
 * only when both are empty, so an empty string must keep meaning valid. buildView works from the
 * form alone, which lets the model rebuild the whole view instead of patching single texts.
 */
#include "features/account/sign_in_view.h"

#include "features/common/error_text.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace sign_in {

QString validateEmail(const QString &value)
{
    // Unicode blanks (no-break space and the like) count as white space too.
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Trimming first lets an address pasted with blanks around it pass, since the pattern forbids
    // white space. The caller's text stays as typed, which is why SignInModel trims again when it
    // signs in.
    const QString email = value.trimmed();
    if (email.isEmpty())
        return QStringLiteral("Email is required");
    if (!shape.match(email).hasMatch())
        return QStringLiteral("Enter a valid email");
    return {};
}

QString validatePassword(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("Password is required");
    if (value.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return {};
}

QString friendlyError(const QString &errorText)
{
    const QString appKeyRejected = QStringLiteral(
        "This desktop build is not authenticated with the live backend. Restart with APP_SHARED_KEY.");
    // The first matching rule decides, so a text holding both invalid_credentials and http_403
    // reports a wrong email or password, not a rejected app key.
    static const QList<ErrorRule> rules{
        {{QStringLiteral("invalid_credentials")}, QStringLiteral("Invalid email or password")},
        {{QStringLiteral("missing_bearer_token")}, QStringLiteral("Session setup failed")},
        {{QStringLiteral("mobile_app_key_missing")}, appKeyRejected},
        {{QStringLiteral("app_key_invalid")}, appKeyRejected},
        {{QStringLiteral("http_403")}, appKeyRejected},
        {{QStringLiteral("XMLHttpRequest onError"), QStringLiteral("connection error")},
         QStringLiteral("Unable to reach the backend. Check server/CORS and try again.")},
    };
    return friendlyMessage(errorText, rules, QStringLiteral("Sign in failed. Please try again."));
}

QString missingAppKeyMessage()
{
    return QStringLiteral("This desktop build is missing APP_SHARED_KEY. Restart with the live app key.");
}

// SignInModel's constructor puts this on the error line, and the next submit clears it.
QString sessionEndedMessage()
{
    return QStringLiteral("Your session has ended. Please sign in again.");
}

QString busyLabel(bool wide)
{
    return wide ? QStringLiteral("Signing In...") : QStringLiteral("Signing In\u2026");
}

QString SignInView::passwordHintFor(bool wide)
{
    return wide ? QStringLiteral(".......") : QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
}

QVariantList SignInView::introChips()
{
    const auto chip = [](const char *icon, const char *label) {
        // The map keys are the names QML looks up. fromLatin1 reads one byte per character, so
        // icon names and labels must stay within Latin-1.
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), QString::fromLatin1(label)}};
    };
    return {chip("lan_cyan", "LAN inverter setup"), chip("sparkle_cyan", "AI optimization"),
            chip("verified_user_cyan", "Consent-first control")};
}

SignInView buildView(const SignInForm &form)
{
    SignInView view;
    view.form = form;
    // Both layouts' labels are filled each time, because the form does not say which layout is
    // showing.
    view.buttonLabel = form.loading ? busyLabel(false) : QStringLiteral("Sign In");
    view.wideButtonLabel = form.loading ? busyLabel(true) : QStringLiteral("Sign In");
    // The tip names what a toggle would do, not the current state.
    view.showPasswordTip = form.obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    return view;
}

} // namespace sign_in
