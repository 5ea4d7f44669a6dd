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
