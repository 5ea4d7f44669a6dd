#pragma once

#include "core/network/api_response.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class RequestLog;

// What a single request adds to the client's settings, e.g.
// client.get(path, {.query = {{"n", "120"}}}).
struct ApiRequestOptions
{
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Query = QMap<QString, QString>;

    Query query{};     // encoded into the URL query
    Headers headers{}; // replace defaults of the same name (any case), else appended
};

// The configured HTTP client of the one JSON API: base URL, default headers,
// time limits, same-origin redirects. Every failure is thrown as ApiError.
//
// Each client owns one QNetworkAccessManager. A request keeps that manager
// alive until it ends, so a client (or the repository holding it) may be
// dropped while requests are in flight: they run to their end and deliver
// to whoever awaits them.
class ApiClient
{
public:
    using Headers = ApiRequestOptions::Headers;
    using Query = ApiRequestOptions::Query;

    using Options = ApiRequestOptions;

    static constexpr int kDefaultConnectTimeoutMs = 10000;
    static constexpr int kDefaultReceiveTimeoutMs = 10000;
    static constexpr int kDefaultRequestDeadlineMs = 30000;
    static constexpr int kMaxRedirects = 5;
    // Ample for every answer of this API; a larger body is refused unread.
    static constexpr qint64 kMaxResponseBodyBytes = 16 * 1024 * 1024;

    // baseUrl: origin plus optional path prefix; each request path starts
    // with "/" and is appended to it. An empty appKey / bearerToken leaves
    // its header out. requestDeadlineMs bounds each whole request, however
    // steadily its answer trickles in; running out is a receive time-out.
    ApiClient(QString appKey, QString baseUrl, QString bearerToken = {},
              int connectTimeoutMs = kDefaultConnectTimeoutMs,
              int receiveTimeoutMs = kDefaultReceiveTimeoutMs,
              int requestDeadlineMs = kDefaultRequestDeadlineMs);
    ~ApiClient();

    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Complete with the 2xx response or throw ApiError. A path with a "."
    // or ".." segment (also percent-encoded) fails before anything is sent:
    // Qt would resolve it and reach another path.
    //
    // Inside a coroutine, start the request in a statement of its own and
    // co_await the task variable:
    //   QCoro::Task<ApiResponse> request = client.get(path, {.query = q});
    //   const ApiResponse response = co_await std::move(request);
    // GCC 12 destroys some temporaries of a co_await expression twice (an
    // Options argument built inside it crashed), so keep them out of it.
    QCoro::Task<ApiResponse> get(QString path, Options options = {}) const;
    // body: encoded as UTF-8 JSON; without one the request has an empty body.
    QCoro::Task<ApiResponse> post(QString path, std::optional<QJsonObject> body = std::nullopt,
                                  Options options = {}) const;

    // Every request sent from now on is recorded there (never its headers,
    // query or body); none records nothing.
    void setRequestLog(std::shared_ptr<RequestLog> log) { m_requestLog = std::move(log); }

    const QString &baseUrl() const noexcept { return m_baseUrl; }
    const Headers &defaultHeaders() const noexcept { return m_defaultHeaders; }
    int connectTimeoutMs() const noexcept { return m_connectTimeoutMs; }
    int receiveTimeoutMs() const noexcept { return m_receiveTimeoutMs; }
    int requestDeadlineMs() const noexcept { return m_requestDeadlineMs; }

    // In this order: "x-client-class": "app"; "x-app-key" when the key is
    // not empty; "Authorization": "Bearer <token>" when the token is not
    // empty (neither trimmed nor checked); "Content-Type": "application/json".
    static Headers buildDefaultHeaders(const QString &appKey, const QString &bearerToken);

    // The defaults with each one replaced, in its place, by a request header
    // of the same name (compared without regard to case); the request's
    // other headers follow in their order.
    static Headers mergeHeaders(const Headers &defaults, const Headers &extra);

private:
    // A POST when postPayload is given (possibly empty), a GET otherwise.
    QCoro::Task<ApiResponse> send(QString path, std::optional<QByteArray> postPayload,
                                  Options options) const;

    QString m_baseUrl;
    Headers m_defaultHeaders;
    int m_connectTimeoutMs;
    int m_receiveTimeoutMs;
    int m_requestDeadlineMs;
    std::shared_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<RequestLog> m_requestLog;
};
