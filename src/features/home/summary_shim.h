#pragma once

// Stand-ins for the summary records until the models are merged: the same
// names and fields the dashboard reads, so the switch is a deletion.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace home {

struct DeviceSummary
{
    QString deviceStatus;
    std::optional<QString> lastSeenTs;
    QJsonObject kpis;
    QJsonObject consent;
    std::optional<QJsonObject> latest;
    std::optional<QJsonObject> profile;
    std::optional<QJsonObject> control;
    QJsonObject ai;
    QJsonObject traces;
};

struct EkwhBalance
{
    double display = 0;
    QString symbol = QStringLiteral("eKWH");
};

struct ReferencePrice
{
    bool isSet = false;
    std::optional<double> display;
};

struct RwaSummary
{
    QString deviceIdHash;
    QString oracle;
    std::optional<QString> beneficiaryWallet;
    bool oracleRegistered = false;
    bool oracleActive = false;
    bool oracleReady = false;
    QString nextAction = QStringLiteral("unknown");
    EkwhBalance ekwhBalance;
    ReferencePrice referencePrice;
};

} // namespace home
