/*
 * Builds everything the page shows from the inputs and a given time, keeping no state between
 * calls. Page state, consent and error fields are settled first; then three cards are filled from
 * one shared energy figure and one basis text. The cards are built in every state, and the figures
 * flag tells whether they show.
 */
#include "features/ai_recommendations/ai_recommendations_view.h"

#include "features/ai_recommendations/ai_recommendations_logic.h"
#include "features/common/display_format.h"
#include "features/common/error_text.h"
#include "features/common/hub_report.h"
#include "models/summary_readers.h"

namespace ai_recommendations {

AiRecommendationsView buildView(const AiRecommendationsInputs &in, const QDateTime &now)
{
    const LoadState::Value page = in.shown.page;
    const QString &selectedDeviceId = in.shown.hubId;
    const DeviceSummary *summary = in.shown.get();
    const QString &errorText = in.shown.errorText;
    const bool aiLocked = in.aiLocked;
    AiRecommendationsView view;
    view.page = page;
    const QString id = selectedDeviceId.trimmed();
    // An id made only of spaces is empty after trimming and reads as a dash.
    view.deviceLabel = id.isEmpty() ? QStringLiteral("—") : display::shownText(id);
    // The lock reads "locked" before any summary arrives; only a summary
    // that says so shows the card.
    view.consentRequired = summary && aiLocked;
    if (page == LoadState::Error) {
        view.errorMessage = QStringLiteral("Error: ") + failureWords(errorText);
        // The last summary's cards stay below the failure, as last known.
        view.noticeText = hub_report::figuresNote(summary, true, now);
    }
    view.figures = page == LoadState::Data || (page == LoadState::Error && summary);

    // An empty object replaces a missing summary, so the cards take one path. Without a usable
    // surplus their sentences carry a dash in place of the number.
    const QJsonObject payload = summary ? summary::payload(*summary) : QJsonObject();
    const QString energy = kwhOver2h(summary::surplusW(payload)).value_or(QStringLiteral("—"));
    const QString basis = basisText(payload);
    // The values fill RecommendationCard by position. All its members are QString, so reordering
    // them there would swap texts without a compile error.
    view.cards = {
        {QStringLiteral("sell"), QStringLiteral("bolt"), QStringLiteral("SELL"), QStringLiteral(" Excess Power"),
         QStringLiteral("Sell ") + energy + QStringLiteral(" kWh to grid over the next 2 hours"), basis},
        {QStringLiteral("store"), QStringLiteral("battery_charging"), QStringLiteral("STORE"),
         QStringLiteral(" Excess Power"),
         QStringLiteral("Store ") + energy + QStringLiteral(" kWh in battery for later use."), basis},
        {QStringLiteral("shift"), QStringLiteral("swap_horiz"), QStringLiteral("SHIFT"),
         QStringLiteral(" Heavy Usage"),
         QStringLiteral("Shift ") + energy + QStringLiteral(" kWh to Battery System ") + next2hWindowLabel(now),
         basis},
    };
    return view;
}

} // namespace ai_recommendations
