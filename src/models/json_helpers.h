#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The one way this program reads loosely typed JSON. Records decode with
// these, and screens read the free-form maps of a summary with them.
namespace json {

// True when the value is missing (QJsonValue::Undefined) or JSON null.
bool isAbsent(const QJsonValue &value);

// A value "turned into text":
// - a string stands unchanged;
// - a number is its decimal text; a whole number has no fraction
//   (42, not 42.0), other numbers use the shortest text that reads back the
//   same (0.1, 1234.5, 1e-07);
// - true / false, and "null" for null or a missing value;
// - a list is "[" + its elements' text forms joined by ", " + "]";
// - an object is "{" + "key: value" pairs joined by ", " + "}", keys in
//   Qt's order (QJsonObject keeps them sorted).
// Strings inside lists and objects also stand unchanged (no quotes, no
// escapes), so a code inside a server's error list is found by a plain
// substring search: [{"msg": "bad", "loc": ["body"]}] reads
// [{loc: [body], msg: bad}].
QString textOf(const QJsonValue &value);

// textOf(value), or none when the value is absent or null.
std::optional<QString> textOrNone(const QJsonValue &value);

// textOf(value), or fallback when the value is absent or null.
QString textOr(const QJsonValue &value, const QString &fallback);

// True only for the JSON boolean true (not "true", not 1).
bool isTrue(const QJsonValue &value);

// The number, or none for anything that is not a JSON number.
std::optional<double> numberOrNone(const QJsonValue &value);

// A decimal number parsed from text: optional blanks around it, an optional
// sign, digits with an optional fraction (".5" and "5." count), an optional
// exponent. Anything else, including "NaN", "Infinity", hexadecimal and
// values out of the double range, gives none.
std::optional<double> parseDecimal(const QString &text);

// A JSON number, or a string that parseDecimal accepts; none otherwise.
std::optional<double> numberOrNumericText(const QJsonValue &value);

// An ISO 8601 date-time: "YYYY-MM-DD", optionally followed by "T", "t" or a
// blank and "hh:mm", optional ":ss", optional fraction ("." or "," and
// digits; kept to the millisecond), and an optional zone: "Z"/"z" or a signed
// hour offset "+hh", "+hhmm" or "+hh:mm". With a zone the result is the
// instant in UTC; without one it is that wall-clock time in local time.
// The text is not trimmed. Anything else, or an impossible date or time,
// gives none.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The object when the value is a JSON object, otherwise none.
std::optional<QJsonObject> objectOrNone(const QJsonValue &value);

// json[key] as an object; an empty object when absent or null. Any other
// kind throws DecodingError naming the key.
QJsonObject objectOrEmpty(const QJsonObject &json, const QString &key);

// Throws DecodingError unless json[key] is absent, null or an object.
void requireObjectOrAbsent(const QJsonObject &json, const QString &key);

// The value as an object; DecodingError naming `what` otherwise (e.g. a
// response body that is a list).
QJsonObject requireObject(const QJsonValue &value, const QString &what);

// "an object", "a list", "a string", "a number", "a boolean", "null",
// "nothing": for error messages.
QString kindName(const QJsonValue &value);

} // namespace json
