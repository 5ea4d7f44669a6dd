#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace trace_samples {

// One readable point of a summary's trace.
struct Sample
{
    QDateTime time;
    double value = 0;

    bool operator==(const Sample &) const = default;
};

// Per series name, its readable samples in the order received.
using SeriesSamples = QHash<QString, QList<Sample>>;

} // namespace trace_samples
