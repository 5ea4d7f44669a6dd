/*
 * Serves the app's HTTP interface from memory, with faults on demand. onRequest() copies each
 * request, asks the fault plan for a rule and, after the delay, goes to answer() if there is a
 * rule or to dispatch() if not; finish() writes the reply. dispatch() checks the app key before
 * handleAuth() and handleDevice() work on the shared account store and hub simulators. Admin
 * requests skip both faults and delay. Hubs must exist before switches are applied, and listen()
 * must succeed before baseUrl() is of use.
 */
#include "dev_backend.h"

#include "backend_switches.h"
#include "demo_data.h"
#include "dev_backend_messages.h"
#include "response_writer.h"
#include "secret_tools.h"

#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

constexpr int kDefaultTracePoints = 120;

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

// The scheme is matched without regard to case. Trimming comes first, so "Bearer " shrinks to six
// characters and fails the length check. A missing header or another scheme gives the same empty
// result, which callers read as no token.
QString bearerToken(const QByteArray &authorization)
{
    const QByteArray value = authorization.trimmed();
    if (value.size() < 7 || value.left(7).toLower() != "bearer ")
        return {};
    return QString::fromUtf8(value.mid(7).trimmed());
}

// The account as the client sees it; the password hash is left out. An account without a default
// hub gets null, not an empty string.
QJsonObject userJson(const AccountStore::Account &account)
{
    QJsonArray devices;
    for (const QString &d : account.devices)
        devices.append(d);
    return {{"id", account.id},
            {"email", account.email},
            {"is_active", account.active},
            {"default_device_id",
             account.defaultDeviceId.isEmpty() ? QJsonValue() : QJsonValue(account.defaultDeviceId)},
            {"devices", devices}};
}

} // namespace

// An empty adminToken option is replaced by a random one. Nothing is served yet: the constructor
// prepares hubs, accounts and the handler, and listen() opens the port.
DevBackend::DevBackend(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_adminToken(m_options.adminToken.isEmpty() ? SecretTools::randomToken() : m_options.adminToken)
    , m_accounts(m_options.passwordIterations, m_options.resetTokenLifetime, m_options.clock)
    , m_faults(m_options.faults)
{
    if (!m_options.clock)
        m_options.clock = systemUtcNow;
    // Before the switches, because applySwitch() accepts only the ids of hubs that exist.
    addHubs();
    for (const auto &[name, value] : m_options.hubSwitches) {
        QString error;
        if (!applySwitch(name, value, &error))
            qWarning("kelvora-dev-backend: %s", qPrintable(error));
    }

    for (const demo_data::Account &a : demo_data::accounts()) {
        const DemoAccount account{a.email, m_options.demoPassword, a.devices, a.defaultDeviceId};
        m_accounts.addAccount(account.email, account.password, account.devices, account.defaultDeviceId);
        m_demoAccounts.append(account);
    }

    m_server = std::make_unique<QHttpServer>();
    m_server->setMissingHandler([this](const QHttpServerRequest &request,
                                       QHttpServerResponder &&responder) {
        onRequest(request, std::move(responder));
    });
}

// Defined here because the unique_ptr must see the whole QHttpServer type to delete it.
DevBackend::~DevBackend() = default;

// Starts again from the demo set-ups: hubs that exist are destroyed first, so a reference to one
// must not be kept across a call.
void DevBackend::addHubs()
{
    m_hubs.clear();
    for (HubSimulator::Setup setup : demo_data::hubs()) {
        // Copied before setup is moved into the simulator below, because it is also the map key.
        const QString id = setup.id;
        m_hubs.emplace(id, std::make_unique<HubSimulator>(std::move(setup), m_options.clock,
                                                          m_options.traceInterval,
                                                          m_options.oracleStepDelay));
    }
}

QStringList DevBackend::hubIds() const
{
    QStringList ids;
    for (const auto &[id, hub] : m_hubs)
        ids.append(id);
    return ids;
}

bool DevBackend::applySwitch(const QString &name, const QString &value, QString *error)
{
    const auto change = backend_switches::parse(name, value, hubIds(), error);
    if (!change)
        return false;
    // Just one of the two closures is set. at() finds the hub, because parse() checked its id
    // against hubIds(), which lists the keys of this same map.
    if (change->applyToFaults)
        change->applyToFaults(m_faults);
    else
        change->applyToHub(*m_hubs.at(change->hubId));
    return true;
}

// Binds to the local address only. Port 0 lets the system pick a free one; the result is the port
// in use, or 0 when listening failed, and baseUrl() is built from it.
quint16 DevBackend::listen(quint16 port)
{
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl DevBackend::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void DevBackend::onRequest(const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder)
{
    // Copy what is needed: the request object does not outlive this call.
    Request request;
    request.method = methodName(httpRequest.method());
    const QUrl url = httpRequest.url();
    request.path = url.path();
    // Split while still encoded, with each part decoded afterwards:
    // /v1/app/devices/KV%20HUB%2F3/summary gives v1, app, devices, KV HUB/3 and summary. Decoding
    // first would turn the slash in the id into one more separator.
    for (const QString &part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        request.segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    request.query = QUrlQuery(url);
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = httpRequest.body();

    QPointer<QTcpSocket> socket = responder.socket();
    // Answered at once, before the fault plan is asked, so a rule that stalls or drops a wide
    // range of paths cannot shut out admin requests.
    if (request.path.startsWith(QLatin1String("/__admin/"))) {
        finish(socket, request, handleAdmin(request));
        return;
    }

    emit requestArrived(request.method, request.path);
    // Chosen on arrival and copied into the timer below, so a change of rules during the wait does
    // not affect this request.
    const std::optional<FaultPlan::Rule> fault = m_faults.take(request.method, request.path);
    // The two add up: a latency of 800 and a rule delay of 1500 answer after 2300 ms.
    const int delayMs = m_faults.latencyMs() + (fault ? fault->delayMs : 0);
    // Always answer from the event loop, never inside the server's read
    // handler, so a dropped socket is not torn down under it.
    QTimer::singleShot(delayMs, this, [this, socket, request, fault] {
        // The socket went away during the wait. The request is then not carried out either: a
        // delayed control or password reset changes nothing.
        if (!socket)
            return;
        if (fault)
            answer(socket, request, *fault);
        else
            finish(socket, request, dispatch(request));
    });
}

// Delay, Size, Trickle and Malformed run the real request, so a login or control takes effect and
// only the reply differs. Drop, Stall, Status and Body do not call dispatch(), so the request
// changes nothing. Where no reply is sent, requestHandled carries 0 for a dropped and -1 for a
// stalled request.
void DevBackend::answer(QTcpSocket *socket, const Request &request, const FaultPlan::Rule &fault)
{
    switch (fault.kind) {
    case FaultPlan::Kind::Drop:
        emit requestHandled(request.method, request.path, 0);
        socket->abort();
        return;
    case FaultPlan::Kind::Stall:
        // Keep the connection open and never answer.
        emit requestHandled(request.method, request.path, -1);
        return;
    case FaultPlan::Kind::Delay:
        finish(socket, request, dispatch(request));
        return;
    case FaultPlan::Kind::Status:
        finish(socket, request,
               fault.detail.isEmpty() ? Response{fault.status, {}, {}}
                                      : Response::detail(fault.status, fault.detail));
        return;
    case FaultPlan::Kind::Body:
        finish(socket, request, Response{fault.status, fault.body, fault.contentType});
        return;
    case FaultPlan::Kind::Size: {
        Response response = dispatch(request);
        response.body = response_writer::padded(response.body, fault.bytes);
        finish(socket, request, response);
        return;
    }
    case FaultPlan::Kind::Trickle:
        finish(socket, request, dispatch(request), fault.intervalMs);
        return;
    case FaultPlan::Kind::Malformed: {
        // The real answer, cut off halfway: never valid JSON.
        Response response = dispatch(request);
        // Integer division: the 11 bytes of {"ok":true} become the 5 bytes {"ok". A body of one
        // byte or none leaves nothing, hence the lone brace below.
        response.body = response.body.left(response.body.size() / 2);
        if (response.body.isEmpty())
            response.body = "{";
        response.contentType = "application/json";
        finish(socket, request, response);
        return;
    }
    }
}

// Writes the whole reply to the socket itself, so the head is built here and its length comes from
// the final body, after any padding or cutting. Only the Trickle fault passes an interval.
void DevBackend::finish(QTcpSocket *socket, const Request &request, const Response &response, int trickleMs)
{
    if (!socket)
        return;
    const bool close = request.header("connection").toLower() == "close";
    const QByteArray head = response_writer::head(response.status, response.contentType,
                                                  response.body.size(), close);
    // Emitted before the bytes are written, and for a trickled reply well before the last one: it
    // tells that the answer was decided, not that it arrived.
    emit requestHandled(request.method, request.path, response.status);
    if (trickleMs > 0) {
        response_writer::trickle(socket, head, response.body, trickleMs, close);
        return;
    }
    socket->write(head + response.body);
    // Unlike abort(), disconnectFromHost() lets Qt send what is still buffered before it closes.
    if (close)
        socket->disconnectFromHost();
}

// The order decides the answer: /healthz needs no key, a path outside /v1/app/ is 404 before the
// key is looked at, then comes 401 for no key and 403 for a wrong one. Only after that is the area
// in the third segment considered.
DevBackend::Response DevBackend::dispatch(const Request &request)
{
    const QStringList &s = request.segments;
    if (request.path == QLatin1String("/healthz"))
        return Response::json(200, {{"ok", true}});
    if (s.size() < 3 || s[0] != QLatin1String("v1") || s[1] != QLatin1String("app"))
        return Response::detail(404, QStringLiteral("not_found"));

    const QByteArray key = request.header("x-app-key");
    if (key.isEmpty())
        return Response::detail(401, QStringLiteral("mobile_app_key_missing"));
    if (!SecretTools::constantTimeEquals(key, m_options.appKey.toUtf8()))
        return Response::detail(403, QStringLiteral("app_key_invalid"));

    const QStringList rest = s.mid(3);
    if (s[2] == QLatin1String("auth"))
        return handleAuth(request, rest);
    if (s[2] == QLatin1String("devices"))
        return handleDevice(request, rest);
    return Response::detail(404, QStringLiteral("not_found"));
}

// The path is matched before the method: GET login is 405, an unlisted path 404. A path may stand
// in the table only once, because the first match settles the answer.
DevBackend::Response DevBackend::handleAuth(const Request &request, const QStringList &rest)
{
    const QString route = rest.join(QLatin1Char('/'));
    struct Route
    {
        const char *path;
        const char *method;
        Response (DevBackend::*handler)(const Request &);
    };
    static const Route routes[] = {
        {"login", "POST", &DevBackend::login},
        {"me", "GET", &DevBackend::me},
        {"logout", "POST", &DevBackend::logout},
        {"password/forgot", "POST", &DevBackend::forgotPassword},
        {"password/reset", "POST", &DevBackend::resetPassword},
    };
    for (const Route &r : routes) {
        if (route == QLatin1String(r.path)) {
            if (request.method != QLatin1String(r.method))
                return Response::detail(405, QStringLiteral("method_not_allowed"));
            return (this->*r.handler)(request);
        }
    }
    return Response::detail(404, QStringLiteral("not_found"));
}

// Checks the fields in order and reports the first that fails; null counts as missing. An unknown
// address and a wrong password get the same 401, because authenticate() returns null for both.
DevBackend::Response DevBackend::login(const Request &request)
{
    QByteArray problem;
    const auto body = bodyObject(request.body, &problem);
    if (!body)
        return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");
    for (const char *field : {"email", "password"}) {
        const QJsonValue v = body->value(QLatin1String(field));
        if (v.isUndefined() || v.isNull())
            return Response::invalid({"body", field}, "field required", "value_error.missing");
        if (!v.isString())
            return Response::invalid({"body", field}, "str type expected", "type_error.str");
    }
    const AccountStore::Account *account =
        m_accounts.authenticate(body->value("email").toString(), body->value("password").toString());
    if (!account)
        return Response::detail(401, QStringLiteral("invalid_credentials"));
    const QString token = m_accounts.openSession(account->id);
    return Response::json(200, {{"token", token}, {"user", userJson(*account)}});
}

DevBackend::Response DevBackend::me(const Request &request)
{
    const QString token = bearerToken(request.header("authorization"));
    if (token.isEmpty())
        return Response::detail(401, QStringLiteral("missing_bearer_token"));
    const AccountStore::Account *account = m_accounts.accountForToken(token);
    if (!account)
        return Response::detail(401, QStringLiteral("session_not_found"));
    return Response::json(200, {{"user", userJson(*account)}});
}

DevBackend::Response DevBackend::logout(const Request &request)
{
    const QString token = bearerToken(request.header("authorization"));
    if (token.isEmpty())
        return Response::detail(401, QStringLiteral("missing_bearer_token"));
    // Signing out twice is not an error: the session is gone either way.
    m_accounts.revokeSession(token);
    return Response::json(200, {{"ok", true}});
}

DevBackend::Response DevBackend::forgotPassword(const Request &request)
{
    QByteArray problem;
    const auto body = bodyObject(request.body, &problem);
    // A body that is no object, a missing field and a value that is no string all become an empty
    // address, which validEmail() refuses below.
    const QString email = body ? body->value("email").toString().trimmed() : QString();
    if (!validEmail(email))
        return Response::detail(422, QStringLiteral("valid_email_required"));
    // The link goes out through the signal alone. Putting it in the reply would let anyone who
    // knows an address reset its password.
    if (const auto issue = m_accounts.issueResetToken(email)) {
        const QString link = QStringLiteral("/reset-password?token=") + issue->token;
        emit resetLinkIssued(issue->email, link, issue->expiresAt);
    }
    // The same answer whether or not the address has an account.
    return Response::json(200, {{"ok", true}});
}

DevBackend::Response DevBackend::resetPassword(const Request &request)
{
    QByteArray problem;
    const auto body = bodyObject(request.body, &problem);
    if (!body)
        return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");
    for (const char *field : {"password", "confirm_password"}) {
        if (!body->value(QLatin1String(field)).isString())
            return Response::invalid({"body", field}, "str type expected", "type_error.str");
    }
    const QString token = body->value("token").toString().trimmed();
    const QString password = body->value("password").toString();
    // Length and match are checked before the token is used: it works once, and a typing error
    // should not use it up. size() counts UTF-16 units, so some characters count as two.
    if (password.size() < 8)
        return Response::detail(422, QStringLiteral("password_min_length"));
    if (password != body->value("confirm_password").toString())
        return Response::detail(422, QStringLiteral("passwords_do_not_match"));
    if (!m_accounts.resetPassword(token, password))
        return Response::detail(400, QStringLiteral("invalid_or_expired_reset_token"));
    return Response::json(200, {{"ok", true}});
}

// The session is checked first, so without one even an unknown action gets 401. Then come the
// path's shape, the action, the ownership of the hub and, last, the method: GET control on another
// account's hub is 404, not 405.
DevBackend::Response DevBackend::handleDevice(const Request &request, const QStringList &rest)
{
    const QString token = bearerToken(request.header("authorization"));
    if (token.isEmpty())
        return Response::detail(401, QStringLiteral("missing_bearer_token"));
    const AccountStore::Account *account = m_accounts.accountForToken(token);
    if (!account)
        return Response::detail(401, QStringLiteral("session_not_found"));
    if (rest.size() != 2)
        return Response::detail(404, QStringLiteral("not_found"));
    const QString deviceId = rest[0];
    const QString action = rest[1];
    // Doubles as the list of known actions. A new one needs an entry here and a branch below, or
    // it ends up in the assigned-beneficiary code at the bottom or is refused there.
    static const QHash<QString, QString> methods{
        {"summary", "GET"},  {"rwa-summary", "GET"}, {"source-discovery", "GET"},
        {"control", "POST"}, {"consent", "POST"},    {"assigned-beneficiary", "POST"},
    };
    const auto method = methods.constFind(action);
    if (method == methods.cend())
        return Response::detail(404, QStringLiteral("not_found"));
    // Another account's hub looks the same as no hub at all.
    const auto hub = m_hubs.find(deviceId);
    if (!account->devices.contains(deviceId) || hub == m_hubs.end())
        return Response::detail(404, QStringLiteral("device_not_found"));
    if (request.method != method.value())
        return Response::detail(405, QStringLiteral("method_not_allowed"));
    HubSimulator &sim = *hub->second;

    if (action == QLatin1String("summary")) {
        int points = kDefaultTracePoints;
        // Without n the default of 120 applies. n=0 and n=abc are refused, but a value above
        // kMaxTracePoints is quietly lowered to it.
        if (request.query.hasQueryItem("n")) {
            bool ok = false;
            points = request.query.queryItemValue("n").toInt(&ok);
            if (!ok || points < 1)
                return Response::invalid({"query", "n"}, "ensure this value is an integer of at least 1",
                                         "value_error.number.not_ge");
        }
        return Response::json(200, sim.summary(qMin(points, HubSimulator::kMaxTracePoints)));
    }
    if (action == QLatin1String("rwa-summary"))
        return Response::json(200, sim.rwaSummary());
    if (action == QLatin1String("source-discovery"))
        return Response::json(200, sim.sourceDiscovery());

    // The GET actions have returned by now; those left all need a JSON object as body.
    QByteArray problem;
    const auto body = bodyObject(request.body, &problem);
    if (!body)
        return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");

    if (action == QLatin1String("control")) {
        const QJsonValue control = body->value("control");
        if (!control.isObject())
            return Response::invalid({"body", "control"}, "value is not a valid dict", "type_error.dict");
        // An empty string means accepted; anything else is the reason and goes out as the 422
        // detail.
        const QString error = sim.applyControl(control.toObject());
        if (!error.isEmpty())
            return Response::detail(422, error);
        return Response::json(200, {{"ok", true}, {"device_id", deviceId}, {"status", "queued"}});
    }
    if (action == QLatin1String("consent")) {
        const QJsonValue allowed = body->value("allowed");
        const QJsonValue reason = body->value("reason");
        const QJsonValue policy = body->value("policy_version");
        // A real boolean is needed: the text "true" and the number 1 are refused, so consent is
        // not read out of a loose value.
        if (!allowed.isBool())
            return Response::invalid({"body", "allowed"}, "value could not be parsed to a boolean",
                                     "type_error.bool");
        if (!reason.isUndefined() && !reason.isNull() && !reason.isString())
            return Response::invalid({"body", "reason"}, "str type expected", "type_error.str");
        if (!policy.isString() || policy.toString().trimmed().isEmpty())
            return Response::invalid({"body", "policy_version"}, "field required", "value_error.missing");
        sim.setConsent(allowed.toBool(), reason.toString(), policy.toString());
        return Response::json(200, {{"ok", true},
                                    {"device_id", deviceId},
                                    {"consent", QJsonObject{{"allowed", allowed.toBool()},
                                                            {"reason", reason.toString()},
                                                            {"policy_version", policy.toString()}}}});
    }
    // assigned-beneficiary: the onboarding profile.
    const QJsonValue type = body->value("connector_type");
    const QJsonValue config = body->value("connector_config");
    if (!type.isString() || type.toString().trimmed().isEmpty())
        return Response::invalid({"body", "connector_type"}, "field required", "value_error.missing");
    if (!config.isObject())
        return Response::invalid({"body", "connector_config"}, "value is not a valid dict",
                                 "type_error.dict");
    const QString wallet = sim.upsertProfile(type.toString().trimmed(), config.toObject());
    QJsonObject stored = config.toObject();
    // Overwrites a wallet the client sent inside connector_config, so both places in the reply
    // name the one that upsertProfile() returned.
    stored.insert("beneficiary_wallet", wallet);
    return Response::json(200, {{"device_id", deviceId},
                                {"connector_type", type.toString().trimmed()},
                                {"connector_config", stored},
                                {"beneficiary_wallet", wallet}});
}
