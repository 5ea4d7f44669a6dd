/*
 * Builds the complete home page from the shown summary and the oracle's last value. buildView
 * settles the page state and pill first and returns early when there are no figures to show;
 * otherwise readFacts extracts the raw values, which are then worded, and the oracle card is
 * filled last. Nothing is kept between calls, and all ages are measured against the `now` passed
 * in.
 */
#include "features/home/home_view.h"

#include "app/look.h"
#include "features/common/display_format.h"
#include "features/common/hub_report.h"
#include "features/home/home_logic.h"
#include "models/json_helpers.h"
#include "models/summary_readers.h"

namespace home {

namespace {

QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor c = QColor::fromRgb(rgb);
    // fromRgb ignores the alpha of a QRgb, so the opacity has to be set separately.
    c.setAlphaF(alpha);
    return c;
}

QColor consentColor(std::optional<bool> allowed)
{
    // Unknown consent has its own neutral look, so that it is not mistaken for a refusal.
    if (!allowed)
        return withAlpha(qRgb(255, 255, 255), 0.55);
    return *allowed ? withAlpha(AppColors::kCyan, 0.9) : withAlpha(AppColors::kFailure, 0.9);
}

QString consentIcon(std::optional<bool> allowed)
{
    if (!allowed)
        return QStringLiteral("help_circle");
    return *allowed ? QStringLiteral("check_circle") : QStringLiteral("cancel_circle");
}

void fillOracleCard(HomeView &view, const RwaSummary *oracle, const std::optional<QDateTime> &lastSeen,
                    const QDateTime &now)
{
    // No oracle and a blank address both end up empty here; a non-empty address therefore means
    // `oracle` is not null in the expression below.
    const QString address = oracle ? oracle->oracle.trimmed() : QString();
    view.oracleStatusText = address.isEmpty()
        ? QStringLiteral("Awaiting oracle link")
        : display::shortHex(address) + QStringLiteral("   ")
            + oracleStateLabel(oracle->oracleRegistered, oracle->oracleReady);
    // This age comes from the hub's last-seen time, not from the oracle, so it can be shown
    // without an oracle.
    view.oracleAgeText =
        lastSeen ? QStringLiteral("%1 mins ago").arg(display::minsAgo(*lastSeen, now)) : QStringLiteral("—");

    const QString wallet = oracle ? oracle->beneficiaryWallet.value_or(QString()).trimmed() : QString();
    view.beneficiaryText = wallet.isEmpty() ? QStringLiteral("Beneficiary wallet not set")
                                            : QStringLiteral("Beneficiary ") + display::shortHex(wallet);
    // The status, age and beneficiary texts are already set above; only the remaining three need
    // placeholders.
    if (!oracle) {
        view.balanceText = QStringLiteral("— eKWH");
        view.priceText = QStringLiteral("—");
        view.nextActionText = QStringLiteral("Next —");
        return;
    }
    view.balanceText = display::oneDecimal(oracle->ekwhBalance.display) + QLatin1Char(' ')
        + display::shownText(oracle->ekwhBalance.symbol);
    // Only whether a price is set is shown, not the price itself.
    view.priceText = oracle->referencePrice.isSet ? QStringLiteral("Price ready") : QStringLiteral("Price pending");
    view.nextActionText = display::shownText(nextActionLabel(oracle->nextAction));
}

} // namespace

QString deviceLabel(const QString &selectedDeviceId)
{
    const QString id = selectedDeviceId.trimmed();
    // isLive compares with this dash to recognise that no hub is selected.
    return id.isEmpty() ? QStringLiteral("—") : display::shownText(id);
}

HomeFacts readFacts(const DeviceSummary &summary, const QDateTime &now)
{
    HomeFacts facts;
    facts.status = summary::status(summary);
    facts.lastSeen = summary::lastSeen(summary);
    facts.sample = summary::sampleTime(summary);
    facts.consent = summary::consentAllowed(summary);
    const QJsonObject payload = summary::payload(summary);
    facts.surplusW = summary::surplusW(payload);
    facts.batteryPct = summary::number(payload, QStringLiteral("battery_soc"));
    // Today's energy is calculated from the export samples, unlike the surplus and battery charge,
    // which are read from the payload.
    facts.kwhToday = estimateKwhToday(summary.traceSamples().value(QStringLiteral("export_w")), now);
    facts.aiAction = summary::aiAction(payload);
    facts.events24h = summary::events24h(summary);
    facts.neverReported = hub_report::neverReported(summary);
    return facts;
}

HomeView buildView(const HomeInputs &in, const QDateTime &now)
{
    const LoadState::Value page = in.shown.page;
    const QString &selectedDeviceId = in.shown.hubId;
    // Null when there is no summary, which is checked before it is dereferenced below.
    const DeviceSummary *summary = in.shown.get();
    const QString &errorText = in.shown.errorText;
    const RwaSummary *oracle = in.oracle ? &*in.oracle : nullptr;

    HomeView view;
    view.page = page;
    const QString label = deviceLabel(selectedDeviceId);
    view.deviceText = QStringLiteral("Device: ") + label;
    // The starting value, which remains while loading and after a refused request.
    view.pillText = QStringLiteral("Offline");
    if (page == LoadState::Error) {
        view.errorMessage = friendlyHomeError(errorText);
        // A refused session or key is not a lost connection.
        if (!in.shown.refused)
            view.pillText = QStringLiteral("No connection");
    }
    // Comes after the error branch so that "No hub" replaces "No connection"; an error message set
    // there is kept.
    if (in.shown.noHub()) {
        view.noHub = true;
        view.pillText = QStringLiteral("No hub");
        return view;
    }
    // After a failure the last summary stays on the page as last known.
    if (page == LoadState::Loading || !summary)
        return view;

    const HomeFacts facts = readFacts(*summary, now);
    // Only fresh data can be live. After a failure `live` stays false and the pill keeps the text
    // chosen in the error branch.
    if (page == LoadState::Data) {
        view.live = isLive(label, facts.status, facts.sample, facts.lastSeen, now);
        view.pillText = view.live ? QStringLiteral("LIVE") : QStringLiteral("Offline");
    }
    // Must be set before the return below, so that a hub that has never reported still gets its
    // notice.
    view.noticeText = hub_report::figuresNote(summary, page == LoadState::Error, now);
    if (facts.neverReported)
        return view;
    view.figures = true;
    // Relies on `live` being settled above.
    view.lastKnown = !view.live;

    view.lastSeenText = QStringLiteral("Last seen: ")
        + (facts.lastSeen ? display::friendlyAge(*facts.lastSeen, now) : QStringLiteral("—"));
    view.updatedText = (facts.sample ? QStringLiteral("Updated ") + display::ago(*facts.sample, now)
                                     : QStringLiteral("Updated —"))
        + QStringLiteral(" • Pull to Refresh");

    view.consent = facts.consent;
    view.consentValue = display::consentWord(view.consent);
    view.consentColor = consentColor(view.consent);
    // Comparing the optional with true gives false for unknown consent, so only a granted one
    // glows.
    view.consentGlow = view.consent == true;
    view.consentIcon = consentIcon(view.consent);

    // The same label goes to the policy card and to aiOptimizationText, which keeps the card and
    // the paragraph in agreement.
    const QString policy = display::shownText(policyLabel(facts.aiAction));
    const QJsonValue &events = facts.events24h;
    // The values follow MetricCard's member order: title, subtitle, value, footer, compact.
    // HomeModel hands the rows on in this order.
    view.cards = {
        {QStringLiteral("Current Power"), QStringLiteral("Surplus"), display::fmtW(facts.surplusW), {}, false},
        {QStringLiteral("Events 24h"), {},
         display::shownText(json::isAbsent(events) ? QStringLiteral("—") : json::textOf(events)),
         QStringLiteral("Confirm"), false},
        {QStringLiteral("Estimated"), QStringLiteral("kWh Today"), display::fmtKwh(facts.kwhToday), {}, false},
        {QStringLiteral("Active Policy"), {}, policy, {}, true},
    };
    view.aiText = aiOptimizationText(policy, facts.surplusW, facts.kwhToday, facts.batteryPct);

    // Reached only with a summary from a hub that has reported; before that the oracle texts stay
    // empty even if an oracle value has arrived.
    fillOracleCard(view, oracle, facts.lastSeen, now);
    return view;
}

} // namespace home
