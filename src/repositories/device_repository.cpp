#include "repositories/device_repository.h"

#include "models/json_helpers.h"

#include <QUrl>

DeviceRepository::DeviceRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

// Each call starts its request before its first suspension and touches no
// member afterwards, so the repository may go away meanwhile.
//
// Requests are started in a statement of their own: GCC 12 destroys some
// temporaries of a co_await expression twice, so a co_await here only ever
// names a local task.

QCoro::Task<DeviceSummary> DeviceRepository::fetchSummary(QString deviceId) const
{
    const ApiClient::Options options{.query = {{QStringLiteral("n"), QString::number(kSummaryPoints)}}};
    QCoro::Task<ApiResponse> request = m_client->get(devicePath(deviceId, QStringLiteral("summary")), options);
    const ApiResponse response = co_await std::move(request);
    co_return DeviceSummary::fromJson(
        json::requireObject(response.body.json(), QStringLiteral("The summary response")));
}

QCoro::Task<RwaSummary> DeviceRepository::fetchRwaSummary(QString deviceId) const
{
    QCoro::Task<ApiResponse> request = m_client->get(devicePath(deviceId, QStringLiteral("rwa-summary")));
    const ApiResponse response = co_await std::move(request);
    co_return RwaSummary::fromJson(
        json::requireObject(response.body.json(), QStringLiteral("The oracle summary response")));
}

QCoro::Task<> DeviceRepository::setControl(QString deviceId, QJsonObject control) const
{
    const QJsonObject body{{QStringLiteral("control"), control}};
    QCoro::Task<ApiResponse> request = m_client->post(devicePath(deviceId, QStringLiteral("control")), body);
    co_await std::move(request);
}

QCoro::Task<> DeviceRepository::setConsent(QString deviceId, bool allowed, QString reason) const
{
    const QJsonObject body{{QStringLiteral("allowed"), allowed},
                           {QStringLiteral("reason"), reason},
                           {QStringLiteral("policy_version"), QLatin1String(kConsentPolicyVersion)}};
    QCoro::Task<ApiResponse> request = m_client->post(devicePath(deviceId, QStringLiteral("consent")), body);
    co_await std::move(request);
}

QCoro::Task<QJsonObject> DeviceRepository::fetchSourceDiscovery(QString deviceId) const
{
    QCoro::Task<ApiResponse> request =
        m_client->get(devicePath(deviceId, QStringLiteral("source-discovery")));
    const ApiResponse response = co_await std::move(request);
    co_return json::requireObject(response.body.json(),
                                  QStringLiteral("The source discovery response"));
}

QCoro::Task<std::optional<QString>>
DeviceRepository::upsertOnboardingProfile(QString deviceId, QJsonObject connectorConfig,
                                          QString connectorType) const
{
    const QJsonObject body{{QStringLiteral("connector_type"), connectorType},
                           {QStringLiteral("connector_config"), connectorConfig}};
    QCoro::Task<ApiResponse> request =
        m_client->post(devicePath(deviceId, QStringLiteral("assigned-beneficiary")), body);
    const ApiResponse response = co_await std::move(request);
    const QJsonObject answer =
        json::requireObject(response.body.json(), QStringLiteral("The onboarding profile response"));
    const std::optional<QString> wallet = json::textOrNone(answer.value(QLatin1String("beneficiary_wallet")));
    if (!wallet)
        co_return std::nullopt;
    co_return wallet->trimmed();
}

QString DeviceRepository::devicePath(const QString &deviceId, const QString &endpoint)
{
    return QStringLiteral("/v1/app/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(deviceId))
        + QLatin1Char('/') + endpoint;
}
