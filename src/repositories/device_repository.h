#pragma once

#include "core/network/api_client.h"
#include "models/device_summary.h"
#include "models/rwa_summary.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

// The hub endpoints. Failed requests come out as the client's ApiError,
// unchanged; a body that is not the object a call needs comes out as
// DecodingError. Nothing is retried.
//
// Cheap to build: it only holds its client, which carries the session token.
// Dropping it does not cancel requests already started.
class DeviceRepository
{
public:
    explicit DeviceRepository(std::shared_ptr<ApiClient> client);

    // GET /v1/app/devices/<id>/summary?n=120
    QCoro::Task<DeviceSummary> fetchSummary(QString deviceId) const;
    // GET /v1/app/devices/<id>/rwa-summary
    QCoro::Task<RwaSummary> fetchRwaSummary(QString deviceId) const;
    // POST /v1/app/devices/<id>/control {"control": control}; answer ignored.
    QCoro::Task<> setControl(QString deviceId, QJsonObject control) const;
    // POST /v1/app/devices/<id>/consent
    // {"allowed", "reason", "policy_version": "mobile_v1"}; answer ignored.
    QCoro::Task<> setConsent(QString deviceId, bool allowed, QString reason) const;
    // GET /v1/app/devices/<id>/source-discovery: the body object.
    QCoro::Task<QJsonObject> fetchSourceDiscovery(QString deviceId) const;
    // POST /v1/app/devices/<id>/assigned-beneficiary
    // {"connector_type", "connector_config"}: the answer's "beneficiary_wallet"
    // as text, trimmed; none when absent or null.
    QCoro::Task<std::optional<QString>> upsertOnboardingProfile(QString deviceId,
                                                                QJsonObject connectorConfig,
                                                                QString connectorType) const;

    const std::shared_ptr<ApiClient> &client() const noexcept { return m_client; }

    // "/v1/app/devices/" + the id as one percent-encoded path segment + "/" + endpoint.
    static QString devicePath(const QString &deviceId, const QString &endpoint);

    static constexpr int kSummaryPoints = 120;
    static constexpr auto kConsentPolicyVersion = "mobile_v1";

private:
    std::shared_ptr<ApiClient> m_client;
};
