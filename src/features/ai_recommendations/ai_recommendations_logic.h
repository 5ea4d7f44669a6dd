#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Rules of the recommendations page: the energy a surplus gives over the
// next two hours, the two-hour window it names, and the figure behind it.
namespace ai_recommendations {

// Energy of `watts` held for two hours, in kWh with one decimal ("3.6",
// "0.0" for 24 W); none when there is no surplus, it is 0 or less, or the
// energy is not finite.
std::optional<QString> kwhOver2h(std::optional<double> watts);

// "from 3pm-5pm": the two hours that start at the next full local hour.
QString next2hWindowLabel(const QDateTime &now);

// What the surplus was taken from, for the cards' "from 1.8 kW export now";
// empty when the telemetry gives no surplus.
QString basisText(const QJsonObject &payload);

} // namespace ai_recommendations
