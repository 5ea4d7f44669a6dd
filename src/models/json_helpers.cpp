#include "models/json_helpers.h"

#include "models/decoding_error.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace json {

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

static QString numberText(double number)
{
    // Whole numbers in the exactly representable range read as integers.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= exactLimit)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Integers beyond 2^53 keep all their digits when Qt stored them as such.
        const qint64 whole = value.toInteger(0);
        if (whole != 0 && static_cast<double>(whole) == value.toDouble())
            return QString::number(whole);
        return numberText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue &element : value.toArray())
            parts << textOf(element);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + textOf(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<QString> textOrNone(const QJsonValue &value)
{
    if (isAbsent(value))
        return std::nullopt;
    return textOf(value);
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return isAbsent(value) ? fallback : textOf(value);
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

std::optional<double> numberOrNone(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<double> parseDecimal(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> numberOrNumericText(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return parseDecimal(value.toString());
    return std::nullopt;
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2}))"
        R"((?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)"
        R"(([Zz]|([+-])(\d{2})(?::?(\d{2}))?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int msecs = 0;
    if (m.hasCaptured(7))
        msecs = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0,
                     m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, msecs);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    if (!m.hasCaptured(8))
        return QDateTime(date, time, Qt::LocalTime);

    int offsetSeconds = 0;
    if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (m.captured(9) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

std::optional<QJsonObject> objectOrNone(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QJsonObject objectOrEmpty(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isObject())
        throw DecodingError(QStringLiteral("\"%1\" must be a JSON object, not %2")
                                .arg(key, kindName(value)));
    return value.toObject();
}

void requireObjectOrAbsent(const QJsonObject &json, const QString &key)
{
    objectOrEmpty(json, key);
}

QJsonObject requireObject(const QJsonValue &value, const QString &what)
{
    if (!value.isObject())
        throw DecodingError(QStringLiteral("%1 must be a JSON object, not %2").arg(what, kindName(value)));
    return value.toObject();
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

} // namespace json
