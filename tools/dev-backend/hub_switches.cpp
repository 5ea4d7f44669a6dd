/*
 * Turns the numbers in a JSON tree into text through two overloads that call each other, one for
 * values and one for objects; other values and all keys stay as they are.
 */
#include "hub_switches.h"

#include <QJsonArray>
#include <QLocale>

QJsonValue numbersAsText(const QJsonValue &value)
{
    // Shortest text that reads back as the same double.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isObject())
        return numbersAsText(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(numbersAsText(v));
        return out;
    }
    return value;
}

QJsonObject numbersAsText(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), numbersAsText(it.value()));
    return out;
}
