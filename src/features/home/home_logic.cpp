/*
 * Picks the home page's wording and its live state from plain values, without keeping any state.
 * The functions are independent except for one chain: policyLabel turns the AI action into a
 * label, and aiOptimizationText chooses its sentence by searching that label for "sell", "store"
 * or "shift". Rewording a label can therefore silently change the paragraph.
 */
#include "features/home/home_logic.h"

#include "models/trace_samples.h"

#include "features/common/energy_trace.h"

#include <QJsonArray>

#include "features/common/display_format.h"
#include "features/common/error_text.h"
#include "features/common/hub_report.h"
#include "models/json_helpers.h"

#include <algorithm>
#include <cmath>

namespace home {

QString nextActionLabel(const QString &nextAction)
{
    QString text = nextAction.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Next —");
    return QStringLiteral("Next: ") + text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<double> estimateKwhToday(const QList<trace_samples::Sample> &exportSamples, const QDateTime &now)
{
    // The intervals counted are the chart's export lines, so both always agree.
    const double wattHours = energy_chart::areaWattHours(energy_chart::traceLines(exportSamples, now));
    // The lines are summed in watt-hours: 1520 W held for two hours is 3040 Wh, returned as 3.04.
    if (wattHours > 0)
        return wattHours / 1000.0;
    return std::nullopt;
}

QString policyLabel(const QString &aiAction)
{
    const QString action = aiAction.trimmed().toLower();
    if (action.isEmpty() || action == QLatin1String("normal"))
        return QStringLiteral("Normal");
    // The first match wins, so the order of these tests matters: "store_then_sell" is labelled as
    // selling.
    if (action.contains(QLatin1String("sell")) || action.contains(QLatin1String("export")))
        return QStringLiteral("Sell Excess Power");
    if (action.contains(QLatin1String("store")) || action.contains(QLatin1String("charge")))
        return QStringLiteral("Store Excess Power");
    if (action.contains(QLatin1String("shift")))
        return QStringLiteral("Shift Excess Power");
    // An unknown action is returned as received, not trimmed or lowered.
    return aiAction;
}

QString aiOptimizationText(const QString &policy, std::optional<double> surplusW,
                           std::optional<double> kwhToday, std::optional<double> batterySoc)
{
    // A missing, zero or negative surplus falls through to the status sentences below.
    if (surplusW && *surplusW > 0) {
        // Watts over two hours in joules, divided by the 3.6e6 J of a kWh: 1500 W gives 3.0 kWh.
        const double kwh = *surplusW * 2 * 3600 / 3.6e6;
        // A surplus large enough to overflow the product shows a dash instead of "inf".
        const QString amount = std::isfinite(kwh) ? display::oneDecimal(kwh) : QStringLiteral("—");
        const QString p = policy.toLower();
        if (p.contains(QLatin1String("sell")))
            return QStringLiteral("Sell %1 kWh surplus energy over the next 2 hours at optimal grid demand.")
                .arg(amount);
        if (p.contains(QLatin1String("store")))
            return QStringLiteral("Store %1 kWh surplus energy over the next 2 hours to increase battery reserve.")
                .arg(amount);
        if (p.contains(QLatin1String("shift")))
            return QStringLiteral("Shift flexible loads over the next 2 hours to use %1 kWh of surplus energy.")
                .arg(amount);
        // Reached for "Normal" and for any label without one of the three words.
        return QStringLiteral("Optimize surplus energy over the next 2 hours based on live conditions.");
    }
    // An unknown charge counts as zero. This test comes before today's energy, so a charged
    // battery hides that sentence.
    if (batterySoc.value_or(0) > 0)
        return QStringLiteral("Optimization is active. Monitoring surplus, price signals, and battery reserve.");
    if (kwhToday && *kwhToday > 0)
        return QStringLiteral(
            "Optimization is active. Tracking today\u2019s energy profile and updating recommendations.");
    return QStringLiteral("Optimization is active. Pull to refresh to update live conditions.");
}

QString friendlyHomeError(const QString &errorText)
{
    static const QList<ErrorRule> rules{
        {{QStringLiteral("403"), QStringLiteral("401"), QStringLiteral("forbidden"),
          QStringLiteral("session_not_found")},
         QStringLiteral("Live backend data is unavailable right now. The node can still be paired locally.")},
        {{QStringLiteral("xmlhttprequest onerror"), QStringLiteral("connection error"),
          QStringLiteral("socketexception")},
         QStringLiteral("Could not reach the backend just now. Check the connection and try again.")},
    };
    // This table is searched in lower case.
    return friendlyMessage(errorText.toLower(), rules,
                           QStringLiteral("Live backend data could not be loaded right now."));
}

bool isLive(const QString &deviceLabel, const QString &status, const std::optional<QDateTime> &sample,
            const std::optional<QDateTime> &lastSeen, const QDateTime &now)
{
    // The dash is what deviceLabel returns for no hub; both must use the same character. A sample
    // time takes precedence even when older than lastSeen: a 10-minute-old sample decides although
    // the hub was seen a minute ago.
    return deviceLabel != QStringLiteral("—") && hub_report::live(status, sample ? sample : lastSeen, now);
}

QString oracleStateLabel(bool registered, bool ready)
{
    // Ready wins even when registered is false.
    if (ready)
        return QStringLiteral("Ready");
    return registered ? QStringLiteral("Registered") : QStringLiteral("Pending");
}

} // namespace home
