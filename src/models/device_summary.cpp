/*
 * Decodes a hub's summary from JSON and turns its traces into samples on demand. Decoding leaves
 * the traces as raw JSON, and the first request for samples parses them. Copies of a summary hold
 * the same cache, so that result serves them too, with a mutex around each lookup.
 */
#include "models/device_summary.h"

#include "models/json_helpers.h"
#include "models/trace_samples.h"

DeviceSummary DeviceSummary::fromJson(const QJsonObject &json)
{
    DeviceSummary summary;
    summary.deviceStatus = json::textOr(json.value(QLatin1String("device_status")), QString());
    summary.lastSeenTs = json::textOrNone(json.value(QLatin1String("last_seen_ts")));
    summary.kpis = json::objectOrEmpty(json, QStringLiteral("kpis"));
    summary.consent = json::objectOrEmpty(json, QStringLiteral("consent"));
    summary.latest = json::objectOrNone(json.value(QLatin1String("latest")));
    summary.profile = json::objectOrNone(json.value(QLatin1String("profile")));
    summary.control = json::objectOrNone(json.value(QLatin1String("control")));
    summary.ai = json::objectOrEmpty(json, QStringLiteral("ai"));
    summary.traces = json::objectOrEmpty(json, QStringLiteral("traces"));
    summary.received = json;
    return summary;
}

trace_samples::SeriesSamples SharedTraceSamples::of(const QJsonObject &traces) const
{
    // Copies share the traces' data, so the comparison is one pointer test;
    // a summary whose traces were replaced reads them anew.
    QMutexLocker locked(&m_read->lock);
    // A new cache has no source, which differs even from an empty object, so the first call reads.
    if (m_read->source != traces) {
        m_read->samples = trace_samples::readKept(traces);
        m_read->source = traces;
    }
    return m_read->samples;
}
