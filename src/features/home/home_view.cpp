#include "features/home/home_view.h"

#include "app/look.h"
#include "features/common/display_text.h"

namespace home {

namespace {

QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(alpha);
    return c;
}

QColor consentColor(Consent consent)
{
    switch (consent) {
    case Consent::Granted:
        return withAlpha(AppColors::kCyan, 0.9);
    case Consent::Denied:
        return withAlpha(AppColors::kFailure, 0.9);
    case Consent::Unknown:
        break;
    }
    return withAlpha(qRgb(255, 255, 255), 0.55);
}

QString consentWord(Consent consent)
{
    switch (consent) {
    case Consent::Granted:
        return QStringLiteral("Granted");
    case Consent::Denied:
        return QStringLiteral("Denied");
    case Consent::Unknown:
        break;
    }
    return QStringLiteral("—");
}

void fillOracleCard(HomeView &view, const RwaSummary *oracle, const std::optional<QDateTime> &lastSeen,
                    const QDateTime &now)
{
    const QString address = oracle ? oracle->oracle.trimmed() : QString();
    view.oracleStatusText = address.isEmpty()
        ? QStringLiteral("Awaiting oracle link")
        : shortHex(address) + QStringLiteral("   ") + oracleStateLabel(oracle->oracleRegistered, oracle->oracleReady);
    view.oracleAgeText = lastSeen ? QStringLiteral("%1 mins ago").arg(minsAgo(*lastSeen, now)) : QStringLiteral("—");

    const QString wallet = oracle ? oracle->beneficiaryWallet.value_or(QString()).trimmed() : QString();
    view.beneficiaryText = wallet.isEmpty() ? QStringLiteral("Beneficiary wallet not set")
                                            : QStringLiteral("Beneficiary ") + shortHex(wallet);
    if (!oracle) {
        view.balanceText = QStringLiteral("— eKWH");
        view.priceText = QStringLiteral("—");
        view.nextActionText = QStringLiteral("Next —");
        return;
    }
    view.balanceText = QString::number(oracle->ekwhBalance.display, 'f', 1) + QLatin1Char(' ')
        + shownText(oracle->ekwhBalance.symbol);
    view.priceText = oracle->referencePrice.isSet ? QStringLiteral("Price ready") : QStringLiteral("Price pending");
    view.nextActionText = shownText(nextActionLabel(oracle->nextAction));
}

} // namespace

QString deviceLabel(const QString &selectedDeviceId)
{
    const QString id = selectedDeviceId.trimmed();
    return id.isEmpty() ? QStringLiteral("—") : shownText(id);
}

HomeView buildView(Page page, const QString &selectedDeviceId, const DeviceSummary *summary,
                   const QString &errorText, const RwaSummary *oracle, const QDateTime &now)
{
    static const DeviceSummary kEmpty;
    const DeviceSummary &s = summary ? *summary : kEmpty;

    HomeView view;
    view.page = page;
    const QString label = deviceLabel(selectedDeviceId);
    view.deviceText = QStringLiteral("Device: ") + label;
    view.pillText = QStringLiteral("Offline");
    if (page == Page::Error)
        view.errorMessage = friendlyHomeError(errorText);
    if (page != Page::Data)
        return view;

    const QString status = s.deviceStatus.trimmed().toLower();
    const std::optional<QDateTime> lastSeen = tryParse(s.lastSeenTs);
    const std::optional<QDateTime> sample = sampleTime(s.latest);
    view.live = isLive(label, status, sample, lastSeen, now);
    view.pillText = view.live ? QStringLiteral("LIVE") : QStringLiteral("Offline");

    view.lastSeenText = QStringLiteral("Last seen: ") + (lastSeen ? humanNowish(*lastSeen, now) : QStringLiteral("—"));
    view.updatedText = (sample ? QStringLiteral("Updated ") + ago(*sample, now) + QStringLiteral(" ago")
                               : QStringLiteral("Updated —"))
        + QStringLiteral(" • Pull to Refresh");

    view.consent = consentOf(s.consent);
    view.consentValue = consentWord(view.consent);
    view.consentColor = consentColor(view.consent);

    const QJsonObject payload = payloadOf(s.latest);
    const std::optional<double> surplus = surplusW(payload);
    const std::optional<double> battery = numberOf(payload.value(QStringLiteral("battery_soc")));
    const std::optional<double> kwhToday = estimateKwhTodayFromTrace(s.traces, now);
    const QString policy = shownText(policyLabel(aiAction(payload)));

    view.cards = {
        {QStringLiteral("Current Power"), QStringLiteral("Surplus"), fmtW(surplus), {}, false},
        {QStringLiteral("Events 24h"), {}, shownText(plainText(s.kpis.value(QStringLiteral("events_24h")))),
         QStringLiteral("Confirm"), false},
        {QStringLiteral("Estimated"), QStringLiteral("kWh Today"),
         kwhToday ? QString::number(*kwhToday, 'f', 1) + QStringLiteral(" kWh") : QStringLiteral("— kWh"), {}, false},
        {QStringLiteral("Active Policy"), {}, policy, {}, true},
    };
    view.aiText = aiOptimizationText(policy, surplus, kwhToday, battery);

    fillOracleCard(view, oracle, lastSeen, now);
    return view;
}

} // namespace home
