/*
 * Decodes a hub's oracle and reward summary, with its balance and reference price, from one JSON
 * object. Scalar fields fall back to defaults when they are absent, and flags hold only for a JSON
 * true. The nested maps go through objectOrEmpty, so a missing one decodes as an empty object and
 * its type's own fallbacks fill it.
 */
#include "models/rwa_summary.h"

#include "models/json_helpers.h"

EkwhBalance EkwhBalance::fromJson(const QJsonObject &json)
{
    EkwhBalance balance;
    // The text "12.5" gives 12.5, while "abc", null or a missing value gives 0.
    balance.display = json::numberOrNumericText(json.value(QLatin1String("display"))).value_or(0.0);
    balance.symbol = json::textOr(json.value(QLatin1String("symbol")), QStringLiteral("eKWH"));
    return balance;
}

ReferencePrice ReferencePrice::fromJson(const QJsonObject &json)
{
    ReferencePrice price;
    price.isSet = json::isTrue(json.value(QLatin1String("set")));
    price.display = json::numberOrNumericText(json.value(QLatin1String("display")));
    return price;
}

RwaSummary RwaSummary::fromJson(const QJsonObject &json)
{
    // Checks the kind only: the map is not decoded into a field and stays available in `received`.
    json::requireObjectOrAbsent(json, QStringLiteral("oracle_device"));

    RwaSummary summary;
    summary.received = json;
    summary.deviceIdHash = json::textOr(json.value(QLatin1String("device_id_hash")), QString());
    summary.oracle = json::textOr(json.value(QLatin1String("oracle")), QString());
    summary.beneficiaryWallet = json::textOrNone(json.value(QLatin1String("beneficiary_wallet")));
    summary.oracleRegistered = json::isTrue(json.value(QLatin1String("oracle_registered")));
    summary.oracleActive = json::isTrue(json.value(QLatin1String("oracle_active")));
    summary.oracleReady = json::isTrue(json.value(QLatin1String("oracle_ready")));
    summary.nextAction = json::textOr(json.value(QLatin1String("next_action")), QStringLiteral("unknown"));
    summary.ekwhBalance = EkwhBalance::fromJson(json::objectOrEmpty(json, QStringLiteral("ekwh_balance")));
    summary.referencePrice =
        ReferencePrice::fromJson(json::objectOrEmpty(json, QStringLiteral("reference_price")));
    return summary;
}
