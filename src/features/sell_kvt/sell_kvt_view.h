#pragma once

#include "features/common/shown_summary.h"
#include "models/device_summary.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace sell_kvt {

// Every text of the token sale page; QML reads it as `sale.view`.
struct SellKvtView
{
    Q_GADGET
    QML_VALUE_TYPE(sellKvtView)
    // QML compares it with LoadState.Loading / Data / Error.
    Q_PROPERTY(int page READ pageNumber)
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString balanceText MEMBER balanceText)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString devicePrefix MEMBER devicePrefix)
    Q_PROPERTY(QString balanceHeading MEMBER balanceHeading)
    Q_PROPERTY(QString loadingText MEMBER loadingText)
    Q_PROPERTY(QString unavailableText MEMBER unavailableText)
    Q_PROPERTY(QString availableLabel MEMBER availableLabel)
    Q_PROPERTY(QString offRampText MEMBER offRampText)
    Q_PROPERTY(QString setupLabel MEMBER setupLabel)
    Q_PROPERTY(QString cashOutText MEMBER cashOutText)

public:
    LoadState::Value page = LoadState::Loading;
    QString deviceId;    // trimmed id, "—" for none
    QString balanceText; // for LoadState::Data

    // Fixed wording.
    QString title = QStringLiteral("Sell KVT");
    QString devicePrefix = QStringLiteral("Device: ");
    QString balanceHeading = QStringLiteral("Balance");
    QString loadingText = QStringLiteral("Loading…");
    QString unavailableText = QStringLiteral("—");
    QString availableLabel = QStringLiteral("Available");
    QString offRampText = QStringLiteral("To withdraw KVT you need a fiat off-ramp provider.");
    QString setupLabel = QStringLiteral("Set up Transak");
    QString cashOutText = QStringLiteral("Once Transak is configured, you’ll be able to cash out KVT to fiat.");

    int pageNumber() const { return page; }

    bool operator==(const SellKvtView &) const = default;
};

// "payload"."kvt_balance" of "latest" with one decimal and " KVT" when it is
// a JSON number; "—" otherwise (numeric text too) and without a summary.
QString kvtBalanceText(const DeviceSummary *summary);

// The summary as shown (no summary: no hub).
struct SellKvtInputs
{
    ShownSummary shown;
};

SellKvtView buildView(const SellKvtInputs &in);

} // namespace sell_kvt
