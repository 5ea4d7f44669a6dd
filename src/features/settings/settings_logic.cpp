/*
 * Turns raw settings facts into the words and colours the screen shows, with no state of its own.
 * Latency is sorted into a class first, and text and colour are then chosen from that class. The
 * hub's labels gather candidate values from several JSON objects of the summary, and the first
 * usable one wins, so the order of each list is its precedence. A missing summary or key is
 * carried through as an empty or undefined value and ends as a dash, or as the API base URL for
 * the endpoint.
 */
#include "features/settings/settings_logic.h"

#include "app/look.h"
#include "features/common/display_format.h"
#include "models/summary_readers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace settings {

namespace {

const QString kNone = QStringLiteral("—");

QJsonObject latestPayload(const DeviceSummary *summary)
{
    // An empty object stands in for a missing summary: lookups in it yield undefined values, which
    // the readers below skip, so callers need no null check.
    return summary ? summary::payload(*summary) : QJsonObject();
}

QJsonObject connector(const DeviceSummary *summary)
{
    return summary ? summary::connectorConfig(*summary) : QJsonObject();
}

QJsonObject ai(const DeviceSummary *summary)
{
    return summary ? summary->ai : QJsonObject();
}

// The host of a text that parses as a URL with one; none otherwise.
std::optional<QString> hostOf(const QString &text)
{
    // Without a scheme, a text such as "relay/v1" parses as a path alone and has no host, so the
    // caller falls back to the text itself.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

} // namespace

LatencyClass latencyClass(std::optional<int> latencyMs)
{
    if (!latencyMs)
        return LatencyClass::NoSample;
    // The bounds are tested in rising order, so each test needs only its upper limit: 121 fails
    // this one and passes the next, which makes it Elevated.
    if (*latencyMs <= 120)
        return LatencyClass::Normal;
    if (*latencyMs <= 250)
        return LatencyClass::Elevated;
    return LatencyClass::High;
}

QString latencyClassText(LatencyClass latency)
{
    switch (latency) {
    case LatencyClass::NoSample:
        return QStringLiteral("No sample yet");
    case LatencyClass::Normal:
        return QStringLiteral("Normal latency");
    case LatencyClass::Elevated:
        return QStringLiteral("Elevated latency");
    case LatencyClass::High:
        return QStringLiteral("High latency");
    }
    // Reached only by a value outside the enum. With no default label, the compiler can warn when
    // a new class has no case.
    return {};
}

QColor latencyClassColor(LatencyClass latency)
{
    switch (latency) {
    case LatencyClass::NoSample:
        return AppColors::alpha(Qt::white, 0.45);
    case LatencyClass::Normal:
        return QColor(AppColors::kSuccess);
    case LatencyClass::Elevated:
        return QColor(AppColors::kWarning);
    case LatencyClass::High:
        return QColor(AppColors::kFailure);
    }
    return {};
}

QString latencyValueText(std::optional<int> latencyMs)
{
    return latencyMs ? QString::number(*latencyMs) + QStringLiteral(" ms") : kNone;
}

QString latencySpreadText(const std::optional<LatencySpread> &spread)
{
    if (!spread)
        return {};
    // Each arg() call fills the lowest numbered marker left, so p50 must be passed before p95.
    return QStringLiteral("p50 %1 ms \u00B7 p95 %2 ms").arg(spread->p50Ms).arg(spread->p95Ms);
}

QString autonomyLabel(AutonomyLevel level)
{
    switch (level) {
    case AutonomyLevel::AdvisoryOnly:
        return QStringLiteral("Advisory only");
    case AutonomyLevel::ConfirmBeforeAction:
        return QStringLiteral("Confirm before action");
    case AutonomyLevel::FullyAutonomous:
        return QStringLiteral("Fully autonomous");
    }
    return {};
}

QString autonomyDescription(AutonomyLevel level)
{
    switch (level) {
    case AutonomyLevel::AdvisoryOnly:
        return QStringLiteral("Recommendations only. No actions applied.");
    case AutonomyLevel::ConfirmBeforeAction:
        return QStringLiteral("Ask before applying actions.");
    case AutonomyLevel::FullyAutonomous:
        return QStringLiteral("Apply actions automatically (requires consent).");
    }
    return {};
}

std::optional<QString> firstNonEmptyString(const QList<QJsonValue> &values)
{
    for (const QJsonValue &value : values) {
        if (!value.isString())
            continue;
        // Trimmed before the test, so a string of blanks is passed over and the next candidate
        // gets its turn.
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<bool> asBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Any number but zero counts as true, so 1, -1 and 0.5 all do.
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return std::nullopt;
    // Only whole words match: " Yes " becomes "yes" and reads as true, while "1" as text is in
    // neither list and gives none.
    const QString word = value.toString().trimmed().toLower();
    for (const char *yes : {"true", "enabled", "yes", "on"})
        if (word == QLatin1String(yes))
            return true;
    for (const char *no : {"false", "disabled", "no", "off"})
        if (word == QLatin1String(no))
            return false;
    return std::nullopt;
}

std::optional<bool> firstBool(const QList<QJsonValue> &values)
{
    for (const QJsonValue &value : values)
        if (const std::optional<bool> flag = asBool(value))
            return flag;
    return std::nullopt;
}

QString endpointLabel(const DeviceSummary *summary, const QString &apiBaseUrl)
{
    const QJsonObject config = connector(summary);
    const QJsonObject payload = latestPayload(summary);
    const QJsonObject aiMap = ai(summary);
    const QJsonObject traces = summary ? summary->traces : QJsonObject();
    // The connector config outranks the payload, then come the AI map and the traces. Inside one
    // object "endpoint" comes before the more specific keys.
    const std::optional<QString> reported = firstNonEmptyString(
        {config.value(QStringLiteral("endpoint")), config.value(QStringLiteral("oracle_endpoint")),
         config.value(QStringLiteral("url")), payload.value(QStringLiteral("endpoint")),
         payload.value(QStringLiteral("oracle_endpoint")), aiMap.value(QStringLiteral("endpoint")),
         traces.value(QStringLiteral("endpoint"))});
    // The base URL is used only when nothing was reported. A reported text without a host is shown
    // itself and does not fall through to the base URL.
    const QString text = reported ? *reported : apiBaseUrl;
    return display::shownText(hostOf(text).value_or(text));
}

QString regionLabel(const DeviceSummary *summary)
{
    const QJsonObject config = connector(summary);
    const QJsonObject profile = summary ? summary::profile(*summary) : QJsonObject();
    const std::optional<QString> region = firstNonEmptyString(
        {config.value(QStringLiteral("region")), config.value(QStringLiteral("oracle_region")),
         profile.value(QStringLiteral("region")), latestPayload(summary).value(QStringLiteral("region")),
         ai(summary).value(QStringLiteral("region"))});
    return region ? display::shownText(*region) : kNone;
}

QString fallbackLabel(const DeviceSummary *summary)
{
    const QJsonObject config = connector(summary);
    const QJsonObject payload = latestPayload(summary);
    const QJsonObject aiMap = ai(summary);
    // An explicit false in the connector config beats a true in the payload or the AI map, because
    // the first readable value decides.
    std::optional<bool> enabled = firstBool(
        {config.value(QStringLiteral("fallback_enabled")), config.value(QStringLiteral("use_fallback")),
         config.value(QStringLiteral("fallback")), payload.value(QStringLiteral("fallback_enabled")),
         payload.value(QStringLiteral("use_fallback")), payload.value(QStringLiteral("fallback")),
         aiMap.value(QStringLiteral("fallback_enabled")), aiMap.value(QStringLiteral("fallback"))});
    // Only when no flag was readable does the order list decide: a list with entries means
    // enabled, an empty one disabled. A value that is not an array leaves the answer open, which
    // ends as a dash.
    if (!enabled) {
        const QJsonValue order = aiMap.value(QStringLiteral("fallback_order"));
        if (order.isArray())
            enabled = !order.toArray().isEmpty();
    }
    if (!enabled)
        return kNone;
    return *enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

QString signOutLabel(const std::optional<QString> &email)
{
    if (!email)
        return QStringLiteral("Sign Out");
    return QStringLiteral("Sign Out (") + display::shownText(*email) + QLatin1Char(')');
}

} // namespace settings
