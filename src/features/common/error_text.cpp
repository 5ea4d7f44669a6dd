/*
 * Turns a failure's text form into a sentence for the user by plain substring search. failureWords
 * holds the fixed rule table and its general fallback, and passes both to friendlyMessage, which
 * returns at the first hit, so a text holding several codes is worded by the earliest rule.
 */
#include "features/common/error_text.h"

QString friendlyMessage(const QString &errorText, const QList<ErrorRule> &rules, const QString &fallback)
{
    for (const ErrorRule &rule : rules) {
        for (const QString &code : rule.codes) {
            if (errorText.contains(code))
                return rule.message;
        }
    }
    return fallback;
}

QString failureWords(const QString &errorText)
{
    // Order matters because the codes are substrings: "status code 4" also occurs in "status code
    // 401" and "status code 403", so those two must stand before it. "status code 503" passes both
    // and stops at "status code 5".
    static const QList<ErrorRule> rules{
        {{QStringLiteral("[connection error]"), QStringLiteral("SocketException")},
         QStringLiteral("The service could not be reached. Check the connection and try again.")},
        {{QStringLiteral("timeout]")}, QStringLiteral("The service did not answer in time. Try again.")},
        {{QStringLiteral("[bad certificate]")},
         QStringLiteral("The service’s certificate could not be verified, so nothing was sent.")},
        {{QStringLiteral("status code 401")}, QStringLiteral("The session was refused. Please sign in again.")},
        {{QStringLiteral("status code 403")}, QStringLiteral("The service refused this request.")},
        {{QStringLiteral("status code 5")},
         QStringLiteral("The service could not do this right now. Try again shortly.")},
        {{QStringLiteral("status code 4")}, QStringLiteral("The service did not accept this request.")},
        {{QStringLiteral("DecodingError"), QStringLiteral("[bad response]")},
         QStringLiteral("The service sent an answer the console could not read.")},
        {{QStringLiteral("[request cancelled]")}, QStringLiteral("The request was cancelled.")},
    };
    return friendlyMessage(errorText, rules, QStringLiteral("Something went wrong. Try again."));
}
