#include "dev_backend.h"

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

namespace {

constexpr int kDefaultTracePoints = 120;

const QString &kHubHome = demo::kHomeHub;
const QString &kHubCabin = demo::kCabinHub;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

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

// Reads a JSON object body; an error response when it is anything else.
std::optional<QJsonObject> bodyObject(const QByteArray &body, QByteArray *problem)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *problem = body.trimmed().isEmpty() ? "field required" : "body must be a JSON object";
        return std::nullopt;
    }
    return doc.object();
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

QString bearerToken(const QByteArray &authorization)
{
    const QByteArray value = authorization.trimmed();
    if (value.size() < 7 || value.left(7).toLower() != "bearer ")
        return {};
    return QString::fromUtf8(value.mid(7).trimmed());
}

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

DevBackend::DevBackend(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_adminToken(m_options.adminToken.isEmpty() ? SecretTools::randomToken() : m_options.adminToken)
    , m_accounts(m_options.passwordIterations, m_options.resetTokenLifetime, m_options.clock)
    , m_faults(m_options.faults)
{
    if (!m_options.clock)
        m_options.clock = systemUtcNow;
    addHubs();

    const DemoAccount owner{demo::kEmail, m_options.demoPassword, {kHubHome, kHubCabin}, kHubHome};
    const DemoAccount empty{demo::kEmptyEmail, m_options.demoPassword, {}, {}};
    for (const DemoAccount &a : {owner, empty}) {
        m_accounts.addAccount(a.email, a.password, a.devices, a.defaultDeviceId);
        m_demoAccounts.append(a);
    }

    m_server = std::make_unique<QHttpServer>();
    m_server->setMissingHandler([this](const QHttpServerRequest &request,
                                       QHttpServerResponder &&responder) {
        onRequest(request, std::move(responder));
    });
}

DevBackend::~DevBackend() = default;

void DevBackend::addHubs()
{
    // A hub set up long ago: consent given, inverter found on the LAN,
    // registered on the oracle.
    HubSimulator::Setup home;
    home.id = kHubHome;
    home.seed = 0x4b56'0001;
    home.pvPeakW = 5600;
    home.baseLoadW = 480;
    home.batteryCapacityWh = 10000;
    home.initialSocPct = 62;
    home.consentAllowed = true;
    home.connectorType = QStringLiteral("Bluetooth (Universal)");
    home.connectorConfig = QJsonObject{
        {"hub_transport", "Bluetooth (Universal)"},
        {"source_connector_type", "fronius"},
        {"source_discovery_status", "lan_candidate_selected"},
        {"source_detection_transport", "desktop_lan_setup"},
        {"selected_source_id", "fronius-192-168-1-40"},
        {"endpoint", "https://relay.kelvora.example/v1/hubs/KV-HUB-0001"},
        {"region", "eu-central-1"},
        {"fallback", true},
    };
    home.beneficiaryWallet = QStringLiteral("0x5e1F0b7d3C2a9E84f6D1c0B3a7E9d2F4c6A8b0E1");
    home.oracleRegistered = true;
    home.referencePriceSet = true;
    home.kvtOpening = 42.5;
    home.ekwhOpening = 118.4;
    home.runtimeReadyForLanScan = true;
    home.discoveredSources = QJsonArray{
        QJsonObject{{"source_type", "fronius"},
                    {"display_name", "Fronius Symo 8.2 (192.168.1.40)"},
                    {"source_id", "fronius-192-168-1-40"},
                    {"connector_config", QJsonObject{{"host", "192.168.1.40"}, {"port", 80},
                                                     {"protocol", "solar_api_v1"}}}},
        QJsonObject{{"source_type", "modbus_tcp"},
                    {"display_name", "Modbus TCP device (192.168.1.52:502)"},
                    {"source_id", "modbus-192-168-1-52-502"},
                    {"connector_config", QJsonObject{{"host", "192.168.1.52"}, {"port", 502},
                                                     {"unit_id", 1}}}},
    };
    home.endpoint = QStringLiteral("https://relay.kelvora.example/v1/hubs/KV-HUB-0001");
    home.region = QStringLiteral("eu-central-1");

    // A hub paired yesterday: no consent, no inverter source, no wallet.
    HubSimulator::Setup cabin;
    cabin.id = kHubCabin;
    cabin.seed = 0x4b56'0002;
    cabin.pvPeakW = 3800;
    cabin.baseLoadW = 320;
    cabin.batteryCapacityWh = 6000;
    cabin.initialSocPct = 35;
    cabin.runtimeReadyForLanScan = true;
    cabin.endpoint = QStringLiteral("https://relay.kelvora.example/v1/hubs/KV-HUB-0002");
    cabin.region = QStringLiteral("eu-west-1");

    for (HubSimulator::Setup setup : {home, cabin}) {
        const QString id = setup.id;
        m_hubs.emplace(id, std::make_unique<HubSimulator>(std::move(setup), m_options.clock,
                                                          m_options.traceInterval,
                                                          m_options.oracleStepDelay));
    }
}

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
    for (const QString &part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        request.segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    request.query = QUrlQuery(url);
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = httpRequest.body();

    QPointer<QTcpSocket> socket = responder.socket();
    if (request.path.startsWith(QLatin1String("/__admin/"))) {
        finish(socket, request, handleAdmin(request));
        return;
    }

    const std::optional<FaultPlan::Rule> fault = m_faults.take(request.method, request.path);
    // Always answer from the event loop, never inside the server's read
    // handler, so a dropped socket is not torn down under it.
    QTimer::singleShot(m_faults.latencyMs(), this, [this, socket, request, fault] {
        if (!socket)
            return;
        if (!fault) {
            finish(socket, request, dispatch(request));
            return;
        }
        switch (fault->kind) {
        case FaultPlan::Kind::Drop:
            emit requestHandled(request.method, request.path, 0);
            socket->abort();
            return;
        case FaultPlan::Kind::Stall:
            // Keep the connection open and never answer.
            emit requestHandled(request.method, request.path, -1);
            return;
        case FaultPlan::Kind::Status:
            finish(socket, request,
                   fault->detail.isEmpty() ? Response{fault->status, {}, {}}
                                           : Response::detail(fault->status, fault->detail));
            return;
        case FaultPlan::Kind::Malformed: {
            // The real answer, cut off halfway: never valid JSON.
            Response response = dispatch(request);
            response.body = response.body.left(response.body.size() / 2);
            if (response.body.isEmpty())
                response.body = "{";
            response.contentType = "application/json";
            finish(socket, request, response);
            return;
        }
        }
    });
}

void DevBackend::finish(QTcpSocket *socket, const Request &request, const Response &response)
{
    if (!socket)
        return;
    const bool close = request.header("connection").toLower() == "close";
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                     + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "Cache-Control: no-store\r\n\r\n";
    out += response.body;
    socket->write(out);
    if (close)
        socket->disconnectFromHost();
    emit requestHandled(request.method, request.path, response.status);
}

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

DevBackend::Response DevBackend::handleAdmin(const Request &request)
{
    if (request.path != adminFaultsPath())
        return Response::detail(404, QStringLiteral("not_found"));
    if (!SecretTools::constantTimeEquals(request.header("x-admin-token"), m_adminToken.toUtf8()))
        return Response::detail(401, QStringLiteral("admin_token_invalid"));
    if (request.method == QLatin1String("GET"))
        return Response::json(200, m_faults.toJson());
    if (request.method == QLatin1String("DELETE")) {
        m_faults.clear();
        return Response::json(200, m_faults.toJson());
    }
    if (request.method == QLatin1String("PUT") || request.method == QLatin1String("POST")) {
        QByteArray problem;
        const auto body = bodyObject(request.body, &problem);
        if (!body)
            return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");
        QString error;
        const auto plan = FaultPlan::fromJson(*body, &error);
        if (!plan)
            return Response::detail(422, error);
        m_faults = *plan;
        return Response::json(200, m_faults.toJson());
    }
    return Response::detail(405, QStringLiteral("method_not_allowed"));
}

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
    const QString email = body ? body->value("email").toString().trimmed() : QString();
    if (!validEmail(email))
        return Response::detail(422, QStringLiteral("valid_email_required"));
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
    if (password.size() < 8)
        return Response::detail(422, QStringLiteral("password_min_length"));
    if (password != body->value("confirm_password").toString())
        return Response::detail(422, QStringLiteral("passwords_do_not_match"));
    if (!m_accounts.resetPassword(token, password))
        return Response::detail(400, QStringLiteral("invalid_or_expired_reset_token"));
    return Response::json(200, {{"ok", true}});
}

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

    QByteArray problem;
    const auto body = bodyObject(request.body, &problem);
    if (!body)
        return Response::invalid({"body"}, QString::fromLatin1(problem), "type_error.dict");

    if (action == QLatin1String("control")) {
        const QJsonValue control = body->value("control");
        if (!control.isObject())
            return Response::invalid({"body", "control"}, "value is not a valid dict", "type_error.dict");
        const QString error = sim.applyControl(control.toObject());
        if (!error.isEmpty())
            return Response::detail(422, error);
        return Response::json(200, {{"ok", true}, {"device_id", deviceId}, {"status", "queued"}});
    }
    if (action == QLatin1String("consent")) {
        const QJsonValue allowed = body->value("allowed");
        const QJsonValue reason = body->value("reason");
        const QJsonValue policy = body->value("policy_version");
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
    stored.insert("beneficiary_wallet", wallet);
    return Response::json(200, {{"device_id", deviceId},
                                {"connector_type", type.toString().trimmed()},
                                {"connector_config", stored},
                                {"beneficiary_wallet", wallet}});
}
