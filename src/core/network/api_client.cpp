/*
 * Sends GET and POST requests through one shared network manager and turns each finished reply
 * into an ApiResponse or a thrown ApiError. get() and post() go through send(), which checks the
 * path, builds the URL, headers, redirect and cookie settings, and hands them to the perform()
 * coroutine. There a watchdog bounds the connect time, the silence, the whole duration and the
 * body size; failureOf() then judges the reply, and the outcome is logged before the throw or the
 * return.
 */
#include "core/network/api_client.h"

#include "core/logging/log_categories.h"
#include "core/network/api_error.h"
#include "core/network/request_log.h"
#include "core/network/transfer_watchdog.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>

#include <QCoroNetworkReply>

namespace {

// Enough past the cap for the buffered body to show it broken.
constexpr qint64 kReadPastCapBytes = 1024 * 1024;

// Deleter for smart pointers that posts the deletion to the object's event loop instead of running
// it on the spot.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Empties the reply's buffer, so a second call on the same reply would decode an empty body.
ResponseBody decodeBody(QNetworkReply *reply)
{
    return ResponseBody::decode(reply->readAll(), reply->rawHeader("Content-Type"));
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers socket-level errors 1..99 and proxy errors 101..199.
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError)
        || (error >= QNetworkReply::ProxyConnectionRefusedError
            && error <= QNetworkReply::UnknownProxyError);
}

// The enumerator's name and Qt's own text, such as "HostNotFoundError: ..."; a value without a
// name is given as its number.
QString causeOf(QNetworkReply *reply)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    return QStringLiteral("%1: %2")
        .arg(name ? QString::fromLatin1(name) : QString::number(reply->error()), reply->errorString());
}

QString statusMessage(int status)
{
    return QStringLiteral("The server responded with status code %1.").arg(status);
}

// The failure a finished reply stands for, or none for a 2xx answer that
// arrived whole.
std::optional<ApiError> failureOf(QNetworkReply *reply, TransferWatchdog::Limit expired,
                                  int connectTimeoutMs, int receiveTimeoutMs, int deadlineMs)
{
    using Kind = ApiError::Kind;
    // A reply that never got as far as a status line has no status attribute. The optional keeps
    // that case apart from a real number, where toInt() alone would give 0.
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status =
        statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt()) : std::nullopt;

    // The watchdog's verdict comes first. Qt reports an aborted reply as OperationCanceledError,
    // so a limit that ran out would otherwise be taken for a cancelled request by the next switch.
    switch (expired) {
    case TransferWatchdog::Limit::Connect:
        return ApiError(Kind::ConnectionTimeout,
                        QStringLiteral("The connection was not established within the connect "
                                       "time limit of %1 ms, so the request was aborted.")
                            .arg(connectTimeoutMs));
    case TransferWatchdog::Limit::Receive:
        return ApiError(Kind::ReceiveTimeout,
                        QStringLiteral("No response data arrived within the receive time limit "
                                       "of %1 ms, so the request was aborted.")
                            .arg(receiveTimeoutMs));
    case TransferWatchdog::Limit::Deadline:
        // Shares its kind with the receive limit; only the message tells the two apart.
        return ApiError(Kind::ReceiveTimeout,
                        QStringLiteral("The response did not complete within the whole-request "
                                       "time limit of %1 ms, so the request was aborted.")
                            .arg(deadlineMs));
    case TransferWatchdog::Limit::BodySize:
        // The status is passed on when there is one, but the oversized body is not decoded.
        return ApiError(Kind::BadResponse,
                        statusMessage(status.value_or(0))
                            + QStringLiteral(" Its body is larger than the limit of %1 MiB (%2 bytes), "
                                             "so the request was aborted.")
                                  .arg(ApiClient::kMaxResponseBodyBytes / (1024 * 1024))
                                  .arg(ApiClient::kMaxResponseBodyBytes),
                        status);
    case TransferWatchdog::Limit::None:
        break;
    }

    // These codes must be picked out before isTransportError(): Qt numbers them within 1..99, so
    // they would come out as plain connection errors. A redirect error without a status does end
    // that way, through its break.
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return ApiError(Kind::BadCertificate,
                        QStringLiteral("The server's TLS certificate could not be verified."),
                        std::nullopt, {}, causeOf(reply));
    case QNetworkReply::OperationCanceledError:
        return ApiError(Kind::Cancelled, QStringLiteral("The request was cancelled."));
    case QNetworkReply::InsecureRedirectError:
        // Same-origin policy: the token and key never travel to another
        // origin, and https never turns into http.
        if (status)
            return ApiError(Kind::BadResponse,
                            statusMessage(*status)
                                + QStringLiteral(" It redirects to another origin, which is not followed."),
                            status, decodeBody(reply));
        break;
    case QNetworkReply::TooManyRedirectsError:
        if (status)
            return ApiError(Kind::BadResponse,
                            statusMessage(*status)
                                + QStringLiteral(" No more than %1 redirects in a row are followed.")
                                      .arg(ApiClient::kMaxRedirects),
                            status, decodeBody(reply));
        break;
    default:
        break;
    }

    // Tested before the status, because a connection lost halfway through a body can leave a
    // status of 200 behind. Such an answer is not whole and must not pass as a success.
    if (isTransportError(error))
        return ApiError(Kind::ConnectionError,
                        QStringLiteral("The connection errored: ") + reply->errorString(), std::nullopt,
                        {}, causeOf(reply));
    // Qt also sets an error code for HTTP failures, for example ContentNotFoundError for a 404.
    // Testing the status first reports them as BadResponse with their status and body, not as
    // Unknown. A 3xx answer that was not followed ends here as well.
    if (status && (*status < 200 || *status > 299))
        return ApiError(Kind::BadResponse, statusMessage(*status), status, decodeBody(reply));
    if (error != QNetworkReply::NoError)
        return ApiError(Kind::Unknown, reply->errorString(), status, {}, causeOf(reply));
    // Reached without an error when the URL was not an HTTP one, as with a local file; a success
    // needs a status.
    if (!status)
        return ApiError(Kind::Unknown, QStringLiteral("The response carried no HTTP status."));
    return std::nullopt;
}

QString failureName(ApiError::Kind kind)
{
    switch (kind) {
    case ApiError::Kind::ConnectionTimeout: return QStringLiteral("connect time-out");
    case ApiError::Kind::SendTimeout: return QStringLiteral("send time-out");
    case ApiError::Kind::ReceiveTimeout: return QStringLiteral("receive time-out");
    case ApiError::Kind::BadCertificate: return QStringLiteral("bad certificate");
    case ApiError::Kind::BadResponse: return QStringLiteral("bad response");
    case ApiError::Kind::Cancelled: return QStringLiteral("cancelled");
    case ApiError::Kind::ConnectionError: return QStringLiteral("connection");
    case ApiError::Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// Everything it needs is held by value, the manager included, so the
// request survives the ApiClient that started it.
QCoro::Task<ApiResponse> perform(std::shared_ptr<QNetworkAccessManager> manager,
                                 QNetworkRequest request, std::optional<QByteArray> postPayload,
                                 int connectTimeoutMs, int receiveTimeoutMs, int deadlineMs,
                                 std::shared_ptr<RequestLog> log)
{
    // Only the path is recorded, so query values do not reach the request log. The method follows
    // from whether a payload is present, not from its size: an empty one is still a POST.
    RequestRecord record{QDateTime::currentDateTimeUtc(), postPayload ? QStringLiteral("POST") : QStringLiteral("GET"),
                         request.url().path(QUrl::FullyEncoded)};
    QElapsedTimer stopwatch;
    stopwatch.start();
    QNetworkReply *reply =
        postPayload ? manager->post(request, *postPayload) : manager->get(request);
    // Deferred: the coroutine may end inside one of the reply's signals.
    const std::unique_ptr<QNetworkReply, DeleteLater> owner(reply);
    // The network thread reads on only a little past the cap: without a
    // bound it keeps reading while a busy window thread has not yet seen the
    // cap broken, and holds whatever the server sends.
    reply->setReadBufferSize(ApiClient::kMaxResponseBodyBytes + kReadPastCapBytes);
    const auto *watchdog = new TransferWatchdog(reply, connectTimeoutMs, receiveTimeoutMs, deadlineMs,
                                                ApiClient::kMaxResponseBodyBytes);
    // Shared with the lambda and not captured by reference: the reply is deleted later than this
    // frame ends, and a progress signal in between would write to a dead local.
    auto received = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [received](qint64 bytes, qint64) { *received = bytes; });

    // Resumes when the reply has finished, well or badly; a network error does not throw here but
    // is read off the reply below. The byte count has to be settled before decodeBody() takes the
    // buffered bytes away.
    co_await reply;
    // With a bounded buffer the reply tells its progress only as it is read.
    *received = qMax(*received, reply->bytesAvailable());

    // Runs once on either way out, so a finished request leaves one record with its full duration.
    // Capturing by reference is sound because it is called only inside this frame. A null log
    // switches it off.
    const auto logged = [&](std::optional<int> status, QString failure) {
        if (!log)
            return;
        record.status = status;
        record.failure = std::move(failure);
        record.durationMs = stopwatch.elapsed();
        record.bytes = *received;
        log->add(record);
    };
    if (auto failure =
            failureOf(reply, watchdog->expired(), connectTimeoutMs, receiveTimeoutMs, deadlineMs)) {
        const std::optional<int> status = failure->statusCode();
        // A failure with a status is told by its number alone, and the name stands in when there
        // is none: a 404 is recorded as status 404 with an empty failure, a connect time-out as no
        // status and "connect time-out".
        logged(status, status ? QString() : failureName(failure->kind()));
        qCInfo(lcNetwork).noquote() << record.method << record.path << "failed:"
                                    << (status ? QString::number(*status) : failureName(failure->kind()));
        throw *failure;
    }

    ApiResponse response;
    // failureOf() has let only a 2xx status through, so the attribute is present here.
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply->rawHeaderPairs();
    response.body = decodeBody(reply);
    logged(response.statusCode, {});
    co_return response;
}

// The first "." or ".." segment of a request path, percent-decoded; empty
// when there is none.
QString dotSegmentOf(const QString &path)
{
    // Each segment is decoded before it is compared, since "%2e%2e" means the same as "..". Only a
    // whole segment counts: "/a/%2e%2e/b" yields "..", while "/a/..b" yields nothing.
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            return decoded;
    }
    return {};
}

// Delivers the error through the task, so callers meet it at co_await like a network failure. The
// co_return is never reached, but it makes this a coroutine; without it the throw would leave the
// call itself.
QCoro::Task<ApiResponse> refuse(ApiError error)
{
    throw error;
    co_return ApiResponse{};
}

} // namespace

ApiClient::ApiClient(QString appKey, QString baseUrl, QString bearerToken, int connectTimeoutMs,
                     int receiveTimeoutMs, int requestDeadlineMs)
    : m_baseUrl(std::move(baseUrl)),
      m_defaultHeaders(buildDefaultHeaders(appKey, bearerToken)),
      m_connectTimeoutMs(connectTimeoutMs),
      m_receiveTimeoutMs(receiveTimeoutMs),
      m_requestDeadlineMs(requestDeadlineMs),
      // deleteLater: the last request may release it from inside a reply signal.
      m_manager(new QNetworkAccessManager, DeleteLater())
{
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // perform() owns the reply and reads its body after it has finished, so the manager must not
    // schedule its deletion at that point.
    m_manager->setAutoDeleteReplies(false);
}

ApiClient::~ApiClient() = default;

QCoro::Task<ApiResponse> ApiClient::get(QString path, Options options) const
{
    return send(std::move(path), std::nullopt, std::move(options));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<QJsonObject> body,
                                         Options options) const
{
    // Stays empty without a body, yet is still passed as a present payload; std::nullopt would
    // make send() issue a GET.
    QByteArray payload;
    if (body)
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    return send(std::move(path), std::move(payload), std::move(options));
}

QCoro::Task<ApiResponse> ApiClient::send(QString path, std::optional<QByteArray> postPayload,
                                         Options options) const
{
    if (const QString dots = dotSegmentOf(path); !dots.isEmpty())
        return refuse(ApiError(
            ApiError::Kind::Unknown,
            QStringLiteral("The request path %1 has a \"%2\" segment, which would lead to another "
                           "path, so the request was not sent.")
                .arg(path, dots)));

    // Plain joining: no slash is added or dropped, so a base that ends in "/v1" needs a path that
    // starts with "/".
    QUrl url(m_baseUrl + path);
    if (!options.query.isEmpty()) {
        // Keys and values are encoded one by one and joined afterwards, so separators inside a
        // value stay data: key q with value "a&b=c" becomes "q=a%26b%3Dc". setQuery() replaces a
        // query already contained in the path; with no options that one stays.
        QStringList pairs;
        for (auto it = options.query.cbegin(); it != options.query.cend(); ++it)
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '='
                                         + QUrl::toPercentEncoding(it.value()));
        url.setQuery(pairs.join(QLatin1Char('&')));
    }

    QNetworkRequest request(url);
    for (const auto &[name, value] : mergeHeaders(m_defaultHeaders, options.headers))
        request.setRawHeader(name, value);
    // The attribute on a request takes precedence over the manager's policy, so the rule holds
    // here whatever the manager is set to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Like the rest of the client: nothing is kept between requests.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    return perform(m_manager, std::move(request), std::move(postPayload), m_connectTimeoutMs,
                   m_receiveTimeoutMs, m_requestDeadlineMs, m_requestLog);
}

// An empty key or token leaves its header out altogether instead of sending a blank one. The
// content type goes with GET requests too.
ApiClient::Headers ApiClient::buildDefaultHeaders(const QString &appKey, const QString &bearerToken)
{
    Headers headers;
    headers.append({QByteArrayLiteral("x-client-class"), QByteArrayLiteral("app")});
    if (!appKey.isEmpty())
        headers.append({QByteArrayLiteral("x-app-key"), appKey.toUtf8()});
    if (!bearerToken.isEmpty())
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + bearerToken.toUtf8()});
    headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return headers;
}

// HTTP header names ignore case, so the comparison does as well. A match is replaced whole, in its
// place: a default "Authorization" and an extra "authorization" leave one header, with the extra's
// spelling and value. If `extra` repeats a name, its last entry wins.
ApiClient::Headers ApiClient::mergeHeaders(const Headers &defaults, const Headers &extra)
{
    Headers merged = defaults;
    for (const auto &header : extra) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const auto &existing) {
            return existing.first.compare(header.first, Qt::CaseInsensitive) == 0;
        });
        if (same != merged.end())
            *same = header;
        else
            merged.append(header);
    }
    return merged;
}
