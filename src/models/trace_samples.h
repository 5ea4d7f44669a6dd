#pragma once

#include "core/storage/history_db.h"
#include "models/trace_sample.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The samples of a summary's "traces": per series a "ts" list of date-times
// and a "values" list of numbers, read pair by pair.
namespace trace_samples {

// The series the console keeps, as the summary names them.
const QStringList &keptSeries();

// The readable samples of traces[series] in the order received: a pair
// with an unreadable time or a value that is not a finite number is skipped.
QList<Sample> read(const QJsonObject &traces, const QString &series);

// Every kept series' readable samples; a series without any is left out.
SeriesSamples readKept(const QJsonObject &traces);

// Every kept series' readable samples, for the history file.
HistorySeries forHistory(const SeriesSamples &samples);
// What the history file gave back, as samples at UTC times.
SeriesSamples fromHistory(const HistorySeries &series);

} // namespace trace_samples
