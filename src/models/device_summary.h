#pragma once

#include "models/trace_sample.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

// The readable samples of a summary's traces, read at most once for a
// summary and all its copies; equal for any two summaries (their traces are
// compared instead).
class SharedTraceSamples
{
public:
    trace_samples::SeriesSamples of(const QJsonObject &traces) const;

    friend bool operator==(const SharedTraceSamples &, const SharedTraceSamples &) { return true; }

private:
    struct Read
    {
        QMutex lock;
        std::optional<QJsonObject> source; // the traces the samples were read from
        trace_samples::SeriesSamples samples;
    };
    std::shared_ptr<Read> m_read = std::make_shared<Read>();
};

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
    SharedTraceSamples traceRead;

    // Every kept series of `traces` as readable samples: the chart, home's
    // figures and the history file share one reading per poll.
    trace_samples::SeriesSamples traceSamples() const { return traceRead.of(traces); }

    // Lenient decoding. Throws DecodingError when "kpis", "consent", "ai" or
    // "traces" holds something other than an object or null; "latest",
    // "profile" and "control" of any other kind simply give none.
    static DeviceSummary fromJson(const QJsonObject &json);

    friend bool operator==(const DeviceSummary &, const DeviceSummary &) = default;
};
