#include "features/home/home_logic.h"

#include "features/home/energy_trace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace home {

namespace {

constexpr qint64 kLiveWindowSecs = 300;

// Whole seconds from `time` to `now`, cut towards zero.
qint64 secondsBetween(const QDateTime &time, const QDateTime &now)
{
    return time.msecsTo(now) / 1000;
}

// A JSON value as text the way the summary's scalars are turned into text.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9007199254740992.0) // 2^53: exact integers
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

std::optional<QDateTime> tryParse(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"                               // date
        "(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"     // time, seconds, fraction
        "(?:([Zz])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));            // zone
    const QRegularExpressionMatch m = pattern.match(*text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        const int ms = m.hasCaptured(7) ? m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }

    if (m.hasCaptured(8))
        return QDateTime(date, time, QTimeZone::utc());
    if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const int offset = sign * (hours * 3600 + minutes * 60);
        return QDateTime(date, time, QTimeZone::utc()).addSecs(-offset);
    }
    return QDateTime(date, time, Qt::LocalTime);
}

QString humanNowish(const QDateTime &time, const QDateTime &now)
{
    const qint64 secs = secondsBetween(time, now);
    if (secs < 15)
        return QStringLiteral("Just now");
    if (secs < 60)
        return QStringLiteral("%1s ago").arg(secs);
    if (secs / 3600 >= 1)
        return QStringLiteral("%1h ago").arg(secs / 3600);
    return QStringLiteral("%1m ago").arg(secs / 60);
}

QString ago(const QDateTime &time, const QDateTime &now)
{
    // A sample stamped ahead of the local clock reads as just taken.
    const qint64 secs = std::max<qint64>(0, secondsBetween(time, now));
    if (secs < 60)
        return QStringLiteral("%1s").arg(secs);
    if (secs / 60 >= 60)
        return QStringLiteral("%1h").arg(secs / 3600);
    return QStringLiteral("%1m").arg(secs / 60);
}

qint64 minsAgo(const QDateTime &time, const QDateTime &now)
{
    return std::max<qint64>(0, secondsBetween(time, now) / 60);
}

QString fmtW(std::optional<double> watts)
{
    if (!watts)
        return QStringLiteral("+— W");
    double rounded = std::round(*watts); // halves away from zero
    if (rounded == 0)
        rounded = 0; // no "-0"
    const QString digits = QString::number(rounded, 'f', 0);
    return rounded < 0 ? digits + QStringLiteral(" W") : QStringLiteral("+") + digits + QStringLiteral(" W");
}

QString shortHex(const QString &text)
{
    if (text.size() < 13)
        return text;
    return text.left(6) + QStringLiteral("...") + text.right(4);
}

QString nextActionLabel(const QString &nextAction)
{
    QString text = nextAction.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Next —");
    return QStringLiteral("Next: ") + text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<double> estimateKwhTodayFromTrace(const QJsonObject &traces, const QDateTime &now)
{
    // The intervals counted are the chart's export lines, so both always agree.
    const double wattHours = energy::areaWattHours(energy::traceLines(traces, QStringLiteral("export_w"), now));
    if (wattHours > 0)
        return wattHours / 1000.0;
    return std::nullopt;
}

QString policyLabel(const QString &aiAction)
{
    const QString action = aiAction.trimmed().toLower();
    if (action.isEmpty() || action == QLatin1String("normal"))
        return QStringLiteral("Normal");
    if (action.contains(QLatin1String("sell")) || action.contains(QLatin1String("export")))
        return QStringLiteral("Sell Excess Power");
    if (action.contains(QLatin1String("store")) || action.contains(QLatin1String("charge")))
        return QStringLiteral("Store Excess Power");
    if (action.contains(QLatin1String("shift")))
        return QStringLiteral("Shift Excess Power");
    return aiAction;
}

QString aiOptimizationText(const QString &policy, std::optional<double> surplusW,
                           std::optional<double> kwhToday, std::optional<double> batterySoc)
{
    if (surplusW && *surplusW > 0) {
        const double kwh = *surplusW * 2 * 3600 / 3.6e6;
        const QString amount = std::isfinite(kwh) ? QString::number(kwh, 'f', 1) : QStringLiteral("—");
        const QString p = policy.toLower();
        if (p.contains(QLatin1String("sell")))
            return QStringLiteral("Sell %1 kWh surplus energy over the next 2 hours at optimal grid demand.").arg(amount);
        if (p.contains(QLatin1String("store")))
            return QStringLiteral("Store %1 kWh surplus energy over the next 2 hours to increase battery reserve.")
                .arg(amount);
        if (p.contains(QLatin1String("shift")))
            return QStringLiteral("Shift flexible loads over the next 2 hours to use %1 kWh of surplus energy.")
                .arg(amount);
        return QStringLiteral("Optimize surplus energy over the next 2 hours based on live conditions.");
    }
    if (batterySoc.value_or(0) > 0)
        return QStringLiteral("Optimization is active. Monitoring surplus, price signals, and battery reserve.");
    if (kwhToday && *kwhToday > 0)
        return QStringLiteral("Optimization is active. Tracking today\u2019s energy profile and updating recommendations.");
    return QStringLiteral("Optimization is active. Pull to refresh to update live conditions.");
}

QString friendlyHomeError(const QString &errorText)
{
    const QString text = errorText.toLower();
    for (const char *code : {"403", "401", "forbidden", "session_not_found"}) {
        if (text.contains(QLatin1String(code)))
            return QStringLiteral("Live backend data is unavailable right now. The node can still be paired locally.");
    }
    for (const char *code : {"xmlhttprequest onerror", "connection error", "socketexception"}) {
        if (text.contains(QLatin1String(code)))
            return QStringLiteral("Could not reach the backend just now. Check the connection and try again.");
    }
    return QStringLiteral("Live backend data could not be loaded right now.");
}

QJsonObject payloadOf(const std::optional<QJsonObject> &latest)
{
    if (!latest)
        return {};
    const QJsonValue payload = latest->value(QStringLiteral("payload"));
    return payload.isObject() ? payload.toObject() : QJsonObject();
}

std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

std::optional<double> surplusW(const QJsonObject &payload)
{
    if (const auto exportW = numberOf(payload.value(QStringLiteral("export_w"))))
        return exportW;
    const auto pv = numberOf(payload.value(QStringLiteral("pv_w")));
    const auto power = numberOf(payload.value(QStringLiteral("power_w")));
    if (pv && power)
        return std::max(0.0, *pv - *power);
    return std::nullopt;
}

QString aiAction(const QJsonObject &payload)
{
    const QJsonValue effective = payload.value(QStringLiteral("ai_action_effective"));
    if (effective.isString() && !effective.toString().isEmpty())
        return effective.toString();
    const QJsonValue action = payload.value(QStringLiteral("ai_action"));
    return action.isString() ? action.toString() : QString();
}

std::optional<QDateTime> sampleTime(const std::optional<QJsonObject> &latest)
{
    if (!latest)
        return std::nullopt;
    const QJsonValue ts = latest->value(QStringLiteral("ts"));
    return ts.isString() ? tryParse(ts.toString()) : std::nullopt;
}

Consent consentOf(const QJsonObject &consent)
{
    const QJsonValue allowed = consent.value(QStringLiteral("allowed"));
    if (!allowed.isBool())
        return Consent::Unknown;
    return allowed.toBool() ? Consent::Granted : Consent::Denied;
}

QString plainText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("—");
    return textForm(value);
}

bool isLive(const QString &deviceLabel, const QString &status, const std::optional<QDateTime> &sample,
            const std::optional<QDateTime> &lastSeen, const QDateTime &now)
{
    if (deviceLabel == QStringLiteral("—") || status != QLatin1String("active"))
        return false;
    const std::optional<QDateTime> &reference = sample ? sample : lastSeen;
    return reference && secondsBetween(*reference, now) <= kLiveWindowSecs;
}

QString oracleStateLabel(bool registered, bool ready)
{
    if (ready)
        return QStringLiteral("Ready");
    return registered ? QStringLiteral("Registered") : QStringLiteral("Pending");
}

} // namespace home
