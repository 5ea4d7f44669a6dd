#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A hub's eKWH reward balance. Immutable value.
struct EkwhBalance
{
    double display = 0;                     // a number or numeric text; 0 otherwise
    QString symbol = QStringLiteral("eKWH"); // "eKWH" when absent or null

    static EkwhBalance fromJson(const QJsonObject &json);

    friend bool operator==(const EkwhBalance &, const EkwhBalance &) = default;
};

// The oracle's reference price. Immutable value.
struct ReferencePrice
{
    bool isSet = false;             // JSON true only
    std::optional<double> display;  // a number or numeric text; none otherwise

    static ReferencePrice fromJson(const QJsonObject &json);

    friend bool operator==(const ReferencePrice &, const ReferencePrice &) = default;
};

// A hub's on-chain oracle and reward summary. Immutable value.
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
    // The whole object as it came, for diagnostics.
    QJsonObject received;

    // Lenient decoding. Throws DecodingError when "oracle_device",
    // "ekwh_balance" or "reference_price" holds something other than an
    // object or null.
    static RwaSummary fromJson(const QJsonObject &json);

    friend bool operator==(const RwaSummary &, const RwaSummary &) = default;
};
