#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One hub's summary: status, last report, and the free-form maps the screens
// read (keys as Qt keeps them, values as decoded JSON). Immutable value.
struct DeviceSummary
{
    QString deviceStatus;
    std::optional<QString> lastSeenTs;
    QJsonObject kpis;
    QJsonObject consent;
    std::optional<QJsonObject> latest;
    std::optional<QJsonObject> profile;
    std::optional<QJsonObject> control;
    QJsonObject ai;
    QJsonObject traces;
    // The whole object as the server sent it (diagnostics show it).
    QJsonObject received;

    // Lenient decoding. Throws DecodingError when "kpis", "consent", "ai" or
    // "traces" holds something other than an object or null; "latest",
    // "profile" and "control" of any other kind simply give none.
    static DeviceSummary fromJson(const QJsonObject &json);

    friend bool operator==(const DeviceSummary &, const DeviceSummary &) = default;
};
