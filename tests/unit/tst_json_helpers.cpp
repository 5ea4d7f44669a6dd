/*
 * Checks how the json helpers turn parsed values into text, flags, numbers and times. Qt Test
 * fills a table in each slot ending in _data and then runs the slot of the same name once per row.
 * The tables of JSON text go through value(), so the helpers meet the types that Qt's parser
 * yields, while the time table hands its text straight to parseIsoDateTime(). The slots share no
 * state and can run alone.
 */
#include <QtTest>

#include "models/json_helpers.h"

namespace {

// The value of {"v": <json>}, so cases read as JSON text.
QJsonValue value(const char *json)
{
    // A bare 42 is no document for QJsonDocument, which holds an object or a list, so the text is
    // wrapped as {"v": 42} and taken out again. Malformed text raises no error here: it arrives at
    // the helper as an undefined value.
    return QJsonDocument::fromJson(QByteArray("{\"v\": ") + json + "}").object().value("v");
}

} // namespace

class TestJsonHelpers : public QObject
{
    Q_OBJECT

private slots:
    void textOf_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // The outer parentheses belong to the C++ raw string, so the JSON is " a b " with its
        // quotes. The result drops the quotes and keeps the blanks.
        QTest::newRow("string unchanged") << R"(" a b ")" << " a b ";
        QTest::newRow("empty string") << R"("")" << "";
        QTest::newRow("integer") << "42" << "42";
        QTest::newRow("negative integer") << "-7" << "-7";
        QTest::newRow("whole double has no fraction") << "42.0" << "42";
        QTest::newRow("fraction") << "12.5" << "12.5";
        QTest::newRow("shortest fraction") << "0.1" << "0.1";
        // A double is exact for integers up to 2^53, about 9.0e15. Passing through one would turn
        // this number into 1234567890123456768.
        QTest::newRow("big integer keeps digits") << "1234567890123456789" << "1234567890123456789";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("false") << "false" << "false";
        QTest::newRow("null") << "null" << "null";
        QTest::newRow("list") << R"(["a", 1, true, null])" << "[a, 1, true, null]";
        QTest::newRow("empty list") << "[]" << "[]";
        // QJsonObject keeps its keys sorted, so a comes out before b whatever the source order.
        QTest::newRow("object") << R"({"b": "x", "a": [1, "y"]})" << "{a: [1, y], b: x}";
        QTest::newRow("server error list")
            << R"([{"loc": ["body", "email"], "msg": "valid_email_required", "type": "value_error"}])"
            << "[{loc: [body, email], msg: valid_email_required, type: value_error}]";
        // The parser has already turned \" into a plain quote, and textOf() adds no escaping of
        // its own.
        QTest::newRow("quotes inside stay") << "[\"say \\\"hi\\\"\"]" << "[say \"hi\"]";
    }
    void textOf()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // The temporary from toUtf8() lives until the whole expression ends, so the pointer stays
        // valid while value() parses.
        QCOMPARE(json::textOf(value(json.toUtf8().constData())), expected);
    }

    void absentValues()
    {
        // textOf() has no way to say "absent", so undefined reads the same as null. textOrNone()
        // keeps that difference by giving nullopt.
        QCOMPARE(json::textOf(QJsonValue(QJsonValue::Undefined)), QStringLiteral("null"));
        QCOMPARE(json::textOrNone(QJsonValue(QJsonValue::Undefined)), std::nullopt);
        QCOMPARE(json::textOrNone(QJsonValue::Null), std::nullopt);
        // Empty text is still a value, so it must come back as an empty string and not as nullopt.
        QCOMPARE(json::textOrNone(QJsonValue(QString())), std::optional<QString>(QString()));
        QCOMPARE(json::textOr(QJsonValue::Null, QStringLiteral("fallback")), QStringLiteral("fallback"));
        // Zero is a value too: the fallback replaces null, not everything that looks false.
        QCOMPARE(json::textOr(QJsonValue(0), QStringLiteral("fallback")), QStringLiteral("0"));
    }

    void isTrue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("string true") << R"("true")" << false;
        QTest::newRow("one") << "1" << false;
        QTest::newRow("null") << "null" << false;
    }
    void isTrue()
    {
        QFETCH(QString, json);
        QFETCH(bool, expected);
        QCOMPARE(json::isTrue(value(json.toUtf8().constData())), expected);
    }

    // Each row runs through both helpers. numberOrNone() takes JSON numbers alone,
    // numberOrNumericText() also reads text, so "12.5" in quotes gives none in the first column
    // and 12.5 in the second.
    void numbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<double>>("numberOrNone");
        QTest::addColumn<std::optional<double>>("numberOrNumericText");
        using D = std::optional<double>;
        const D none;
        QTest::newRow("number") << "12.5" << D(12.5) << D(12.5);
        QTest::newRow("integer") << "-3" << D(-3) << D(-3);
        QTest::newRow("numeric text") << R"("12.5")" << none << D(12.5);
        QTest::newRow("blanks around") << R"("  7 ")" << none << D(7);
        QTest::newRow("sign and exponent") << R"("-1.5e3")" << none << D(-1500);
        QTest::newRow("plus sign") << R"("+2")" << none << D(2);
        QTest::newRow("leading dot") << R"(".5")" << none << D(0.5);
        QTest::newRow("trailing dot") << R"("5.")" << none << D(5);
        QTest::newRow("words") << R"("n/a")" << none << none;
        QTest::newRow("empty text") << R"("")" << none << none;
        QTest::newRow("comma decimal") << R"("1,5")" << none << none;
        // The whole text has to be a number; reading as far as possible would give 12.
        QTest::newRow("trailing junk") << R"("12abc")" << none << none;
        QTest::newRow("nan") << R"("NaN")" << none << none;
        QTest::newRow("infinity") << R"("Infinity")" << none << none;
        QTest::newRow("hex") << R"("0x10")" << none << none;
        // The largest double is about 1.8e308, so this must end as none and not as infinity.
        QTest::newRow("overflow") << R"("1e999")" << none << none;
        QTest::newRow("bool") << "true" << none << none;
        QTest::newRow("null") << "null" << none << none;
        QTest::newRow("list") << "[1]" << none << none;
    }
    void numbers()
    {
        QFETCH(QString, json);
        QFETCH(std::optional<double>, numberOrNone);
        QFETCH(std::optional<double>, numberOrNumericText);
        const QJsonValue v = value(json.toUtf8().constData());
        QCOMPARE(json::numberOrNone(v), numberOrNone);
        QCOMPARE(json::numberOrNumericText(v), numberOrNumericText);
    }

    void parseIsoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: no result
        const QDate day(2024, 3, 9);
        QTest::newRow("utc") << "2024-03-09T10:20:30Z" << QDateTime(day, QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("lower-case z and t")
            << "2024-03-09t10:20:30z" << QDateTime(day, QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("fraction kept to ms")
            << "2024-03-09T10:20:30.123456Z" << QDateTime(day, QTime(10, 20, 30, 123), Qt::UTC);
        // Digits after the point are a fraction of a second: .5 is 500 ms, not 5 ms.
        QTest::newRow("short fraction") << "2024-03-09T10:20:30.5Z" << QDateTime(day, QTime(10, 20, 30, 500), Qt::UTC);
        QTest::newRow("positive offset")
            << "2024-03-09T10:20:30+02:00" << QDateTime(day, QTime(8, 20, 30), Qt::UTC);
        // A negative offset is added to reach UTC: 10:20:30 plus 1:30 is 11:50:30.
        QTest::newRow("negative offset, no colon")
            << "2024-03-09T10:20:30-0130" << QDateTime(day, QTime(11, 50, 30), Qt::UTC);
        QTest::newRow("hour offset") << "2024-03-09T23:00:00+01" << QDateTime(day, QTime(22, 0), Qt::UTC);
        // The expected time is built as local time as well, so the row holds in whatever zone the
        // machine is set to.
        QTest::newRow("no zone is local")
            << "2024-03-09T10:20:30" << QDateTime(day, QTime(10, 20, 30), Qt::LocalTime);
        QTest::newRow("blank separator") << "2024-03-09 10:20" << QDateTime(day, QTime(10, 20), Qt::LocalTime);
        QTest::newRow("date only") << "2024-03-09" << QDateTime(day, QTime(0, 0), Qt::LocalTime);
        // Unlike numeric text, a time is not trimmed first.
        QTest::newRow("blanks around") << " 2024-03-09T10:20:30Z" << QDateTime();
        QTest::newRow("impossible date") << "2024-02-30T10:00:00Z" << QDateTime();
        QTest::newRow("hour 24") << "2024-03-09T24:00:00Z" << QDateTime();
        QTest::newRow("zone without time") << "2024-03-09Z" << QDateTime();
        QTest::newRow("words") << "yesterday" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("epoch number") << "1710000000" << QDateTime();
        QTest::newRow("comma fraction") << "2024-03-09T10:20:30,25Z" << QDateTime(day, QTime(10, 20, 30, 250), Qt::UTC);
        QTest::newRow("offset without colon")
            << "2024-03-09T10:20:30+0530" << QDateTime(day, QTime(4, 50, 30), Qt::UTC);
        QTest::newRow("fraction without digits") << "2024-03-09T10:20:30.Z" << QDateTime();
        QTest::newRow("offset cut short") << "2024-03-09T10:20:30+05:" << QDateTime();
        // Offset minutes end at 59; 05:60 is refused, not carried over to 06:00.
        QTest::newRow("offset minutes 60") << "2024-03-09T10:20:30+05:60" << QDateTime();
        QTest::newRow("text after the zone") << "2024-03-09T10:20:30Zx" << QDateTime();
        QTest::newRow("seconds cut short") << "2024-03-09T10:20:3Z" << QDateTime();
        QTest::newRow("slashes") << "2024/03/09T10:20:30Z" << QDateTime();
        // The first character is the Arabic-Indic digit two, which Unicode digit checks accept.
        // Here it must not pass for an ASCII 2.
        QTest::newRow("other digits") << QString::fromUtf8("\u0662024-03-09") << QDateTime();
        QTest::newRow("hour alone") << "2024-03-09T10" << QDateTime();
    }
    void parseIsoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = json::parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime's == compares instants, so a local time equal to the UTC one would pass
            // above. This line also requires text with a zone to come back as UTC and text without
            // one as local time.
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        }
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestJsonHelpers)
#include "tst_json_helpers.moc"
