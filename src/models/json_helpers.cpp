/*
 * Turns loosely typed JSON values into text, numbers, date-times and objects. The lenient readers
 * answer bad input with none or a fallback, while the object readers that demand a kind throw
 * DecodingError, with kindName supplying the wording. Number parsing from JSON text goes through
 * parseDecimal, and date-times are read at fixed character positions by digitsAt. The functions
 * keep no state between calls apart from one compiled pattern.
 */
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
    // The finite and range tests must pass before the cast, because converting a double outside
    // the range of qint64 is undefined. 42.0 gives "42" and -0.0 gives "0".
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
        // toInteger returns the default 0 for a number with a fraction, so 0 can mean either a
        // real zero or no whole number. Both go on to numberText, which prints zero as "0" and 1.5
        // as "1.5".
        if (whole != 0 && static_cast<double>(whole) == value.toDouble())
            return QString::number(whole);
        return numberText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: {
        QStringList parts;
        // Elements recurse through textOf, so nested lists and nulls keep their place: [1, null,
        // ["a"]] reads "[1, null, [a]]".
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
    // An empty string counts as present and is returned as it is; only null or a missing value
    // gives the fallback.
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
    // Text can match the pattern and still not fit a double: "1e999" is rejected here.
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

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The number `count` ASCII digits at `at` spell; -1 where any is missing.
int digitsAt(QStringView s, qsizetype at, qsizetype count)
{
    // This bounds test lets the date parser ask for digits at fixed positions without checking the
    // length first. Callers ask for at most four digits, so the int below cannot overflow.
    if (at < 0 || at + count > s.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (!isAsciiDigit(s[i]))
            return -1;
        value = value * 10 + (s[i].unicode() - u'0');
    }
    return value;
}

} // namespace

// Read by hand rather than by a regular expression: a day of traces holds
// thousands of these, and each poll reads them.
std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    const QStringView s(text);
    const int year = digitsAt(s, 0, 4);
    const int month = digitsAt(s, 5, 2);
    const int day = digitsAt(s, 8, 2);
    // The order of tests matters. A day found at positions 8 and 9 proves that the text has ten
    // characters, so s[4] and s[7] are read only when they exist.
    if (year < 0 || month < 0 || day < 0 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    // At least ten characters are certain by now, so any other length means an eleventh, which the
    // separator read below relies on.
    if (s.size() == 10)
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);

    // [Tt ]HH:MM, then :SS, then a fraction of which milliseconds are kept.
    const QChar separator = s[10];
    const int hour = digitsAt(s, 11, 2);
    const int minute = digitsAt(s, 14, 2);
    // As with the date, a minute found at 14 and 15 proves that s[13] exists before it is read.
    if ((separator != u'T' && separator != u't' && separator != u' ') || hour < 0 || minute < 0 || s[13] != u':')
        return std::nullopt;
    qsizetype at = 16;
    int second = 0;
    int msecs = 0;
    if (at < s.size() && s[at] == u':') {
        second = digitsAt(s, at + 1, 2);
        if (second < 0)
            return std::nullopt;
        at += 3;
        if (at < s.size() && (s[at] == u'.' || s[at] == u',')) {
            qsizetype end = at + 1;
            while (end < s.size() && isAsciiDigit(s[end]))
                ++end;
            // Digits after the third are skipped, not rounded, and a bare "." or "," with no digit
            // after it gives none.
            const qsizetype kept = std::min<qsizetype>(3, end - at - 1);
            if (kept == 0)
                return std::nullopt;
            // Scales a short fraction up to milliseconds: ".5" gives 5 * 100 = 500, ".25" gives 25
            // * 10 = 250, and ".1239" gives 123.
            msecs = digitsAt(s, at + 1, kept) * (kept == 1 ? 100 : kept == 2 ? 10 : 1);
            at = end;
        }
    }
    // digitsAt checks only that digits are there; the ranges are checked by QTime, which refuses
    // hour 24 and second 60.
    const QTime time(hour, minute, second, msecs);
    if (!time.isValid())
        return std::nullopt;
    if (at == s.size())
        return QDateTime(date, time, Qt::LocalTime);

    // Z, or +HH, +HHMM, +HH:MM.
    int offsetSeconds = 0;
    if (s[at] == u'Z' || s[at] == u'z') {
        if (at + 1 != s.size())
            return std::nullopt;
    } else if (s[at] == u'+' || s[at] == u'-') {
        const int hours = digitsAt(s, at + 1, 2);
        qsizetype end = at + 3;
        int minutes = 0;
        // Minutes stay 0 when the text ends after the hours, as in "+02". Otherwise two more
        // digits must follow, so "+02:" makes minutes -1 and gives none.
        if (hours >= 0 && end < s.size()) {
            if (s[end] == u':')
                ++end;
            minutes = digitsAt(s, end, 2);
            end += 2;
        }
        if (hours < 0 || minutes < 0 || end != s.size() || hours > 23 || minutes > 59)
            return std::nullopt;
        // The offset is how far local time runs ahead of UTC, so it is subtracted below: "+05:30"
        // is 19800 seconds, and 12:00+05:30 becomes 06:30 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60 * (s[at] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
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
    // Called only for its exception; the returned object is dropped.
    objectOrEmpty(json, key);
}

QJsonObject requireObject(const QJsonValue &value, const QString &what)
{
    // Null and a missing value throw here as well, unlike in objectOrEmpty.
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
