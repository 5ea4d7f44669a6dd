#pragma once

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
