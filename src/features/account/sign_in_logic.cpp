/*
 * Holds the sign-in form's input checks, error wording and layout arithmetic as functions whose
 * results depend on their arguments alone. A check returns an empty string for valid input and the
 * message to show otherwise. Sizes follow a width or height but are clamped, so very small or very
 * large windows do not stretch the form without limit.
 */
#include "features/account/sign_in_logic.h"

#include <QRegularExpression>

#include <algorithm>

#include "app/look.h"

namespace sign_in {

QString validateEmail(const QString &value)
{
    // Unicode blanks (no-break space and the like) count as white space too.
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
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
    struct Rule
    {
        QStringList patterns;
        QString message;
    };
    static const Rule rules[] = {
        {{QStringLiteral("invalid_credentials")}, QStringLiteral("Invalid email or password")},
        {{QStringLiteral("missing_bearer_token")}, QStringLiteral("Session setup failed")},
        {{QStringLiteral("mobile_app_key_missing")}, appKeyRejected},
        {{QStringLiteral("app_key_invalid")}, appKeyRejected},
        {{QStringLiteral("http_403")}, appKeyRejected},
        {{QStringLiteral("XMLHttpRequest onError"), QStringLiteral("connection error")},
         QStringLiteral("Unable to reach the backend. Check server/CORS and try again.")},
    };
    for (const Rule &rule : rules) {
        for (const QString &pattern : rule.patterns) {
            // The search is case-sensitive and finds a code anywhere in the text, so "HTTP_403"
            // would miss the http_403 rule and reach the fallback below.
            if (errorText.contains(pattern))
                return rule.message;
        }
    }
    return QStringLiteral("Sign in failed. Please try again.");
}

QString missingAppKeyMessage()
{
    return QStringLiteral("This desktop build is missing APP_SHARED_KEY. Restart with the live app key.");
}

bool isWideLayout(double width)
{
    return width >= kWideFromWidth;
}

double narrowScale(double width)
{
    return Look::screenScale(width);
}

double wideScale(double width)
{
    // A width of 1200 gives 0.83 and is raised to 0.95; 1600 gives about 1.11 and stays.
    return Look::clampedScale(width, 1440, 0.95, 1.12);
}

double narrowTopGap(double usableHeight, double scale)
{
    // The clamp comes before the scale, so the result can leave 48..160: a height of 1000 gives
    // 180, cut to 160, and scale 1.2 makes it 192.
    return std::clamp(usableHeight * 0.18, 48.0, 160.0) * scale;
}

double narrowPillWidth(double width)
{
    return std::clamp(width * 0.82, 300.0, 360.0);
}

QString busyLabel(bool wide)
{
    return wide ? QStringLiteral("Signing In...") : QStringLiteral("Signing In\u2026");
}

QString passwordHint(bool wide)
{
    return wide ? QStringLiteral(".......") : QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
}

} // namespace sign_in
