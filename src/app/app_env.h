#pragma once

#include <QString>

// The build-time environment: fixed when the program is built, never read at
// run time, and immutable once made.
struct AppEnv
{
    QString apiBaseUrl; // origin (+ optional path prefix), no trailing slash
    QString appKey;     // may be empty: the build supplied no key

    // The environment this binary was built with.
    static AppEnv fromBuildSettings();

    // The same rules over explicit values, so every case can be tested.
    static AppEnv fromSettings(const QString &apiBaseUrl, const QString &backendBaseUrl,
                               const QString &appSharedKey, const QString &productionOrigin);

    friend bool operator==(const AppEnv &, const AppEnv &) = default;
};

// Trimmed value, or empty when it is blank, the unset marker or an
// unexpanded build-script variable ("$(" / "${" at the start).
QString cleanOptionalString(const QString &value);

// Trimmed, with the whole run of trailing "/" removed.
QString normalizeApiBaseUrl(const QString &url);
