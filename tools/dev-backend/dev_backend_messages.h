#pragma once

// The backend's view of one request and one answer, shared by its route
// handlers.

#include "dev_backend.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

struct DevBackend::Request
{
    QString method;
    QString path;
    QStringList segments; // percent-decoded
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const char *name) const { return headers.value(QByteArray(name)); }
};

struct DevBackend::Response
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Response json(int status, const QJsonObject &object)
    {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
    }
    static Response detail(int status, const QString &code)
    {
        return json(status, QJsonObject{{"detail", code}});
    }
    // The shape a validating web framework gives a request it cannot read.
    static Response invalid(const QStringList &location, const QString &message, const QString &type)
    {
        QJsonArray loc;
        for (const QString &part : location)
            loc.append(part);
        return json(422, QJsonObject{{"detail", QJsonArray{QJsonObject{
                                                    {"loc", loc}, {"msg", message}, {"type", type}}}}});
    }
};

// Reads a JSON object body; none, with *problem saying why, for anything else.
inline std::optional<QJsonObject> bodyObject(const QByteArray &body, QByteArray *problem)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *problem = body.trimmed().isEmpty() ? "field required" : "body must be a JSON object";
        return std::nullopt;
    }
    return doc.object();
}
