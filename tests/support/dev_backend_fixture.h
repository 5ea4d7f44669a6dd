#pragma once

#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/api_exception.h"
#include "dev_backend.h"
#include "models/decoding_error.h"
#include "repositories/device_repository.h"
#include "task_helpers.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

// The local backend running in-process on 127.0.0.1 with its clock in the
// test's hand, reached the way the console reaches it: ApiClient and the
// repositories, and its admin endpoint for the switches.
class DevBackendFixture
{
public:
    static const QString kAppKey;
    static const QString kAdminToken;
    static const QString kPassword;

    // A fresh backend with the clock at 12:30 local time on a summer day.
    bool start();
    void stop();

    DevBackend &backend() { return *m_backend; }
    DevBackend::Options options();
    QDateTime now; // what the backend's clock reads

    std::shared_ptr<ApiClient> client(const QString &token = {},
                                      int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs) const;
    QString signIn(const QString &email);
    DeviceRepository devices(const QString &email,
                             int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs);

    // POST to /__admin/switches; the outcome as outcomeOf names it.
    QString setSwitches(const QJsonObject &switches, DevBackend *other = nullptr) const;
    QJsonObject switchState(DevBackend *other = nullptr) const;
    // DELETE on an admin path; the HTTP status.
    int adminDelete(const QString &path) const;

private:
    std::unique_ptr<DevBackend> m_backend;
    QHash<QString, QString> m_tokens;
};

// What a call ended with, in a form a table can name: "ok", the ApiError
// kind words (and status), the ApiException message, or "DecodingError".
template <typename T>
QString outcomeOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task), 15000);
        return QStringLiteral("ok");
    } catch (const ApiError &e) {
        QString text = QStringLiteral("ApiError ") + ApiError::kindWords(e.kind());
        if (e.statusCode())
            text += QLatin1Char(' ') + QString::number(*e.statusCode());
        return text;
    } catch (const ApiException &e) {
        return QStringLiteral("ApiException ") + e.message();
    } catch (const DecodingError &) {
        return QStringLiteral("DecodingError");
    }
}

// The value at a "/"-separated path of keys; Undefined when there is none.
QJsonValue jsonAt(const QJsonObject &root, const QString &path);
