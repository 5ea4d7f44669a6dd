/*
 * Settles the API address and app key from raw build settings. The first address left non-empty by
 * cleaning wins, in the order API, backend, production, and only the winner is normalised.
 */
#include "app/app_env.h"

#include "build_settings.h"

QString cleanOptionalString(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(build_settings::unsetMarker))
        return {};
    // Only the start is tested: "$(HOST)/v1" counts as unset, while "a$(B)" is kept.
    if (trimmed.startsWith(QLatin1String("$(")) || trimmed.startsWith(QLatin1String("${")))
        return {};
    return trimmed;
}

QString normalizeApiBaseUrl(const QString &url)
{
    QString out = url.trimmed();
    qsizetype end = out.size();
    // For "host//" end goes from 6 to 4; a value of slashes alone ends up empty.
    while (end > 0 && out.at(end - 1) == QLatin1Char('/'))
        --end;
    out.truncate(end);
    return out;
}

AppEnv AppEnv::fromSettings(const QString &apiBaseUrl, const QString &backendBaseUrl,
                            const QString &appSharedKey, const QString &productionOrigin)
{
    QString candidate = cleanOptionalString(apiBaseUrl);
    if (candidate.isEmpty())
        candidate = cleanOptionalString(backendBaseUrl);
    // This last fallback skips the cleaning above and is only trimmed and stripped of trailing
    // slashes.
    if (candidate.isEmpty())
        candidate = productionOrigin;
    return AppEnv{normalizeApiBaseUrl(candidate), cleanOptionalString(appSharedKey)};
}

AppEnv AppEnv::fromBuildSettings()
{
    // All four arguments are QStrings, so swapping two would still compile.
    return fromSettings(QString::fromUtf8(build_settings::apiBaseUrl),
                        QString::fromUtf8(build_settings::backendBaseUrl),
                        QString::fromUtf8(build_settings::appSharedKey),
                        QString::fromUtf8(build_settings::productionApiOrigin));
}
