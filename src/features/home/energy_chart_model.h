#pragma once

#include "features/common/screen_model.h"
#include "core/storage/history_db.h"
#include "features/common/energy_trace.h"

#include <QCoroTask>

#include <QHash>
#include <QJsonObject>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The "Today" chart under the home page's figures: the day since local
// midnight as the history file holds it, joined with each new summary's
// traces, as lines in the chart's box, redrawn only when what they show
// changes.
class EnergyChartModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString exportLabel READ exportLabel CONSTANT)
    Q_PROPERTY(QStringList hourTicks READ hourTicks CONSTANT)
    Q_PROPERTY(bool hasTrace READ hasTrace NOTIFY linesChanged)
    Q_PROPERTY(QString powerAxisText READ powerAxisText NOTIFY linesChanged)
    // One entry per series in legend order: key, label, shown, lines (lists
    // of points in the box), area (closed lines, export only).
    Q_PROPERTY(QVariantList series READ series NOTIFY linesChanged)

public:
    explicit EnergyChartModel(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Today"); }
    QString emptyText() const { return QStringLiteral("No trace yet"); }
    QString exportLabel() const { return QStringLiteral("Export CSV…"); }
    QStringList hourTicks() const;
    bool hasTrace() const { return m_hasTrace; }
    QString powerAxisText() const { return m_powerAxisText; }
    QVariantList series() const { return m_series; }

    // The box the lines are drawn in, in pixels.
    Q_INVOKABLE void setPlotSize(qreal width, qreal height);
    // Shows or hides one series (legend).
    Q_INVOKABLE void toggle(const QString &key);
    // "10:05 · 1520 W" for the sample nearest to x (pixels) on the shown
    // series, "" when none is near.
    Q_INVOKABLE QString describeAt(qreal x) const;
    // Writes today's samples to the file the user chose; a toast tells the outcome.
    Q_INVOKABLE void exportCsv(const QUrl &file) const;

signals:
    void linesChanged();

private:
    void rebuild();
    // The day's samples from the history file, for the hub the chart shows.
    QCoro::Task<void> loadDay();

    // Today's samples per series (and the last ones before midnight), in time order.
    QHash<QString, QList<energy_chart::TracePoint>> m_day;
    std::optional<HistoryKey> m_key;
    qint64 m_dayStartMs = 0;
    quint64 m_loads = 0; // loads begun; an answer for an older one is dropped
    // Each known series' lines at the last rebuild; hovering reads these.
    QHash<QString, QList<energy_chart::TraceLine>> m_lines;
    QSizeF m_size;
    QStringList m_hidden;
    bool m_hasTrace = false;
    QString m_powerAxisText;
    QVariantList m_series;
};
