/*
 * Turns a power surplus into the energy, the time window and the source figure that the cards
 * print. A figure that can't be given comes back as an empty optional or string, so the caller
 * picks the placeholder.
 */
#include "features/ai_recommendations/ai_recommendations_logic.h"

#include "features/common/display_format.h"
#include "models/summary_readers.h"

#include <cmath>

namespace ai_recommendations {

namespace {

QString twelveHour(const QTime &time)
{
    const int hour = time.hour();
    return QString::number(display::hour12(hour)) + (hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString kilowatts(double watts)
{
    return display::oneDecimal(watts / 1000.0);
}

} // namespace

std::optional<QString> kwhOver2h(std::optional<double> watts)
{
    if (!watts || *watts <= 0)
        return std::nullopt;
    // In this order, so a huge figure overflows to infinity rather than
    // passing as a number.
    const double kwh = *watts * 2 * 3600 / 3600000;
    // Also stops NaN, which passes the test for 0 or less because it compares false.
    if (!std::isfinite(kwh))
        return std::nullopt;
    return display::oneDecimal(kwh);
}

QString next2hWindowLabel(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // Cutting the minutes before adding an hour gives the next full hour: 14:20 becomes 14:00,
    // then 15:00. At exactly 14:00 the window starts at 15:00 too.
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0));
    const QDateTime start = hour.addSecs(3600);
    const QDateTime end = start.addSecs(7200);
    return QStringLiteral("from ") + twelveHour(start.time()) + QLatin1Char('-') + twelveHour(end.time());
}

QString basisText(const QJsonObject &payload)
{
    // A reported export wins whenever it is present; the surplus is asked for only without it.
    if (const auto exportW = summary::number(payload, QStringLiteral("export_w")))
        return QStringLiteral("from ") + kilowatts(*exportW) + QStringLiteral(" kW export now");
    const std::optional<double> surplus = summary::surplusW(payload);
    if (!surplus)
        return {};
    return QStringLiteral("from ") + kilowatts(*surplus) + QStringLiteral(" kW solar surplus now");
}

} // namespace ai_recommendations
