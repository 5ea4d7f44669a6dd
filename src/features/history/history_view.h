#pragma once

#include "core/storage/history_db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The energy history page: one day's curves, or a week's or month's daily
// bars, with the period's totals and how much of it the console recorded.
namespace history {

enum class Span { Day = 0, Week = 1, Month = 2 };

// The days a span shows around `anchor`: the day itself, its week (Monday
// to Sunday) or its month.
struct Period
{
    QDate first;
    int days = 1;

    bool operator==(const Period &) const = default;
};
Period periodOf(Span span, QDate anchor);
// The anchor one period before (-1) or after (+1).
QDate stepped(Span span, QDate anchor, int direction);
// Local midnights from the period's first day to the day after its last,
// in ms: a day the clocks change is 23 or 25 hours long.
QList<qint64> dayBounds(const Period &period);

// "14 h 20 min", "24 h", "45 min", "3 d 4 h".
QString duration(qint64 seconds);
// The period's figures, from the totals of its days added up.
struct Figures
{
    std::optional<double> exportedWh;
    std::optional<double> solarWh;
    std::optional<double> consumedWh;
    std::optional<double> importedWh;
    qint64 recordedSecs = 0;
};
Figures figuresOf(const QList<HistoryTotals> &days);
// (solar − exported) / solar and (consumed − imported) / consumed as "64 %";
// "—" when a series they need is missing or the divisor is zero.
QString selfConsumption(const Figures &figures);
QString selfSufficiency(const Figures &figures);

// What the page is made of.
struct HistoryInputs
{
    Span span = Span::Day;
    QDate anchor;
    QDate today;
    bool signedInWithHub = false;
    QString hubId;
    bool storeOff = false;
    QString offReason;
    bool loading = false;
    // The shown period's totals per day and (day view) its points, once loaded.
    std::optional<QList<HistoryTotals>> days;
    std::optional<HistoryRange> range;
    QSizeF plotSize;
    QStringList hidden; // series the legend hides
};

// One day's bar group of a week or month.
struct HistoryBar
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double exported MEMBER exported)
    Q_PROPERTY(double solar MEMBER solar)
    Q_PROPERTY(double consumed MEMBER consumed)
    Q_PROPERTY(QString tip MEMBER tip)
    Q_PROPERTY(QString date MEMBER date)

public:
    QString label;   // "Mon 14" (week) or "14" (month)
    double exported = 0; // fractions of the tallest bar, 0..1
    double solar = 0;
    double consumed = 0;
    QString tip;     // the day's figures in words
    QString date;    // "yyyy-MM-dd", to open the day

    bool operator==(const HistoryBar &) const = default;
};

struct HistoryView
{
    Q_GADGET
    QML_VALUE_TYPE(historyView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QStringList spanLabels MEMBER spanLabels)
    Q_PROPERTY(int spanIndex MEMBER spanIndex)
    Q_PROPERTY(QString deviceText MEMBER deviceText)
    Q_PROPERTY(QString periodLabel MEMBER periodLabel)
    Q_PROPERTY(QString dateError MEMBER dateError)
    Q_PROPERTY(QString calendarTip MEMBER calendarTip)
    Q_PROPERTY(QString exportedLabel MEMBER exportedLabel)
    Q_PROPERTY(QString solarLabel MEMBER solarLabel)
    Q_PROPERTY(QString consumedLabel MEMBER consumedLabel)
    Q_PROPERTY(QString selfConsumedLabel MEMBER selfConsumedLabel)
    Q_PROPERTY(QString importedLabel MEMBER importedLabel)
    Q_PROPERTY(QString selfConsumptionLabel MEMBER selfConsumptionLabel)
    Q_PROPERTY(QString selfSufficiencyLabel MEMBER selfSufficiencyLabel)
    Q_PROPERTY(QString dateText MEMBER dateText)
    Q_PROPERTY(QString dateHint MEMBER dateHint)
    Q_PROPERTY(QString previousTip MEMBER previousTip)
    Q_PROPERTY(QString nextTip MEMBER nextTip)
    Q_PROPERTY(bool canGoNext MEMBER canGoNext)
    Q_PROPERTY(QString todayLabel MEMBER todayLabel)
    Q_PROPERTY(QString exportedText MEMBER exportedText)
    Q_PROPERTY(QString solarText MEMBER solarText)
    Q_PROPERTY(QString consumedText MEMBER consumedText)
    Q_PROPERTY(QString selfConsumedText MEMBER selfConsumedText)
    Q_PROPERTY(QString importedText MEMBER importedText)
    Q_PROPERTY(QString selfConsumptionText MEMBER selfConsumptionText)
    Q_PROPERTY(QString selfConsumptionTip MEMBER selfConsumptionTip)
    Q_PROPERTY(QString selfSufficiencyText MEMBER selfSufficiencyText)
    Q_PROPERTY(QString selfSufficiencyTip MEMBER selfSufficiencyTip)
    Q_PROPERTY(QString recordedText MEMBER recordedText)
    Q_PROPERTY(QString stateText MEMBER stateText)
    Q_PROPERTY(QString aggregatedNote MEMBER aggregatedNote)
    Q_PROPERTY(bool isDay MEMBER isDay)
    Q_PROPERTY(bool hasData MEMBER hasData)
    Q_PROPERTY(QVariantList series MEMBER series)
    Q_PROPERTY(QString powerAxisText MEMBER powerAxisText)
    Q_PROPERTY(QStringList hourTicks MEMBER hourTicks)
    Q_PROPERTY(QString exportLabel MEMBER exportLabel)
    Q_PROPERTY(bool canExport MEMBER canExport)
    Q_PROPERTY(bool busy MEMBER busy)

public:
    QString title = QStringLiteral("History");
    QStringList spanLabels{QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")};
    int spanIndex = 0;
    QString deviceText; // "Device: KV-HUB-0001": whose history this is
    QString periodLabel;
    QString dateError = QStringLiteral("Enter a day up to today as YYYY-MM-DD");
    QString calendarTip = QStringLiteral("Choose a day");
    QString exportedLabel = QStringLiteral("Exported");
    QString solarLabel = QStringLiteral("Solar");
    QString consumedLabel = QStringLiteral("Consumed");
    QString selfConsumedLabel = QStringLiteral("Self-consumed");
    QString importedLabel = QStringLiteral("Imported");
    QString selfConsumptionLabel = QStringLiteral("Self-consumption");
    QString selfSufficiencyLabel = QStringLiteral("Self-sufficiency");
    QString dateText; // the anchor as "yyyy-MM-dd"
    QString dateHint = QStringLiteral("YYYY-MM-DD");
    QString previousTip;
    QString nextTip;
    bool canGoNext = false;
    QString todayLabel = QStringLiteral("Today");
    QString exportedText;
    QString solarText;
    QString consumedText;
    QString selfConsumedText;
    QString importedText;
    QString selfConsumptionText;
    QString selfConsumptionTip = QStringLiteral("Self-consumption = (solar − exported) / solar");
    QString selfSufficiencyText;
    QString selfSufficiencyTip = QStringLiteral("Self-sufficiency = (consumed − imported) / consumed");
    QString recordedText;
    QString stateText;     // loading, nothing recorded, history off; empty with data
    QString aggregatedNote;
    bool isDay = true;
    bool hasData = false;
    // Day view: one entry per series in legend order, as the home chart's.
    QVariantList series;
    QString powerAxisText;
    QStringList hourTicks{QStringLiteral("00:00"), QStringLiteral("06:00"), QStringLiteral("12:00"),
                          QStringLiteral("18:00"), QStringLiteral("24:00")};
    QString exportLabel = QStringLiteral("Export CSV…");
    bool canExport = false;
    bool busy = false;

    bool operator==(const HistoryView &) const = default;
};

struct HistoryPage
{
    HistoryView view;
    QList<HistoryBar> bars;
};

HistoryPage buildView(const HistoryInputs &inputs);

// The shown period's samples as CSV: one row per sample, or per 5-minute
// bucket where the period was folded (the first line says so then).
QString periodCsv(const HistoryRange &range, const Period &period);

} // namespace history
