#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

// A response body as the client decoded it: a JSON value when the response
// declared a JSON content type and the text parsed, the text otherwise, and
// none when the body was empty or no response came at all.
class ResponseBody
{
public:
    ResponseBody() = default; // none

    static ResponseBody fromJson(QJsonValue value);
    static ResponseBody fromText(QString text);
    // The body bytes as the client reads them: JSON for a JSON content type
    // when they parse, the text otherwise, none when empty.
    static ResponseBody decode(const QByteArray &bytes, const QByteArray &contentType);
    // application/json, text/json or any "+json" type, parameters ignored.
    static bool isJsonContentType(const QByteArray &contentType);

    bool isNone() const { return m_form == Form::None; }
    bool isJson() const { return m_form == Form::Json; }
    bool isText() const { return m_form == Form::Text; }

    // QJsonValue::Undefined unless isJson().
    const QJsonValue &json() const { return m_json; }
    // Empty unless isText().
    const QString &text() const { return m_text; }

    friend bool operator==(const ResponseBody &, const ResponseBody &) = default;

private:
    enum class Form { None, Json, Text };
    Form m_form = Form::None;
    QJsonValue m_json{QJsonValue::Undefined};
    QString m_text;
};

inline ResponseBody ResponseBody::fromJson(QJsonValue value)
{
    ResponseBody body;
    body.m_form = Form::Json;
    body.m_json = std::move(value);
    return body;
}

inline ResponseBody ResponseBody::fromText(QString text)
{
    ResponseBody body;
    body.m_form = Form::Text;
    body.m_text = std::move(text);
    return body;
}

inline bool ResponseBody::isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').constFirst().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

inline ResponseBody ResponseBody::decode(const QByteArray &bytes, const QByteArray &contentType)
{
    if (bytes.isEmpty())
        return {};
    if (isJsonContentType(contentType)) {
        // Scalars are valid JSON bodies too, hence the one-element list.
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']', &parseError);
        if (parseError.error == QJsonParseError::NoError && document.array().size() == 1)
            return fromJson(document.array().at(0));
    }
    return fromText(QString::fromUtf8(bytes));
}
