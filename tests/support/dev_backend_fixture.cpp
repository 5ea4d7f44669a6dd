/*
 * Runs a DevBackend inside the test process and talks to it over HTTP through ApiClient, the
 * repositories or a plain network manager. start() has to come first, because clients, sign-ins
 * and the admin calls take their address from m_backend unless handed another backend. Tokens are
 * kept per email until the next start(). The backend asks the fixture's now for its time, so a
 * test moves the clock by assigning that field.
 */
#include "dev_backend_fixture.h"

#include "repositories/auth_repository.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

const QString DevBackendFixture::kAppKey =
    QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00");
const QString DevBackendFixture::kAdminToken = QStringLiteral("fixture-admin-token");
const QString DevBackendFixture::kPassword = QStringLiteral("kelvora-demo");

DevBackend::Options DevBackendFixture::options()
{
    DevBackend::Options o;
    o.appKey = kAppKey;
    o.adminToken = kAdminToken;
    o.passwordIterations = 1000;
    // Captures this, so the fixture must outlive a backend built from these options.
    o.clock = [this] { return now; };
    return o;
}

bool DevBackendFixture::start()
{
    // The UTC instant follows the machine's zone: at UTC+2 the clock starts at 10:30 UTC.
    now = QDateTime(QDate(2025, 6, 21), QTime(12, 30), Qt::LocalTime).toUTC();
    // Tokens came from the previous backend; signIn() has to log in afresh.
    m_tokens.clear();
    m_backend = std::make_unique<DevBackend>(options());
    return m_backend->listen(0) != 0;
}

void DevBackendFixture::stop()
{
    m_backend.reset();
}

std::shared_ptr<ApiClient> DevBackendFixture::client(const QString &token, int receiveTimeoutMs) const
{
    return std::make_shared<ApiClient>(kAppKey, m_backend->baseUrl().toString(), token,
                                       ApiClient::kDefaultConnectTimeoutMs, receiveTimeoutMs);
}

QString DevBackendFixture::signIn(const QString &email)
{
    // A login that throws leaves before the insert, so the next call tries again.
    if (!m_tokens.contains(email))
        m_tokens.insert(email, awaitTask(AuthRepository(client()).login(email, kPassword)).token);
    return m_tokens.value(email);
}

DeviceRepository DevBackendFixture::devices(const QString &email, int receiveTimeoutMs)
{
    return DeviceRepository(client(signIn(email), receiveTimeoutMs));
}

QString DevBackendFixture::setSwitches(const QJsonObject &switches, DevBackend *other) const
{
    const ApiClient admin(QString(), (other ? other : m_backend.get())->baseUrl().toString());
    return outcomeOf(admin.post(DevBackend::adminSwitchesPath(), switches,
                                {.headers = {{"x-admin-token", kAdminToken.toUtf8()}}}));
}

QJsonObject DevBackendFixture::switchState(DevBackend *other) const
{
    const ApiClient admin(QString(), (other ? other : m_backend.get())->baseUrl().toString());
    return awaitTask(admin.get(DevBackend::adminSwitchesPath(),
                               {.headers = {{"x-admin-token", kAdminToken.toUtf8()}}}))
        .body.json()
        .toObject();
}

int DevBackendFixture::adminDelete(const QString &path) const
{
    QNetworkAccessManager nam;
    QNetworkRequest request(m_backend->baseUrl().resolved(QUrl(path)));
    request.setRawHeader("x-admin-token", kAdminToken.toUtf8());
    QNetworkReply *reply = nam.deleteResource(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waiting on a reply that has already finished would sit out the whole timeout.
    if (!reply->isFinished())
        finished.wait(5000);
    // With no response the attribute is invalid and the result is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

QJsonValue jsonAt(const QJsonObject &root, const QString &path)
{
    QJsonValue v = root;
    // A missing key or a non-object on the way gives Undefined, which the remaining steps carry
    // through.
    for (const QString &key : path.split(QLatin1Char('/')))
        v = v.toObject().value(key);
    return v;
}
