#pragma once

#include "features/common/screen_model.h"
#include "core/storage/history_db.h"
#include "features/home/energy_chart_view.h"

#include <QCoroTask>

#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The "Today" chart under the home page's figures: the day since local
// midnight as the history file holds it, joined with each new summary's
// traces, as lines in the chart's box, redrawn only when what they show
// changes.
class EnergyChartModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(home::ChartView view READ view NOTIFY viewChanged)

public:
    explicit EnergyChartModel(QObject *parent = nullptr);

    const home::ChartView &view() const { return m_view; }

    // The box the lines are drawn in, in pixels.
    Q_INVOKABLE void setPlotSize(qreal width, qreal height);
    // Shows or hides one series (legend).
    Q_INVOKABLE void toggle(const QString &key);
    // "10:05 · Export 1520 W" for the samples nearest to x (pixels) on the
    // shown series, "" when none is near.
    Q_INVOKABLE QString describeAt(qreal x) const;
    // Writes today's samples to the file the user chose; a toast tells the outcome.
    Q_INVOKABLE void exportCsv(const QUrl &file) const;

signals:
    void viewChanged();

private:
    void rebuild();
    // The day's samples from the history file, for the hub the chart shows.
    QCoro::Task<void> loadDay();

    home::ChartInputs m_inputs;
    home::ChartView m_view;
    std::optional<HistoryKey> m_key;
    qint64 m_dayStartMs = 0;
    quint64 m_loads = 0; // loads begun; an answer for an older one is dropped
};
