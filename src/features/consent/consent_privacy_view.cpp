/*
 * Maps the consent flag and the report time to the page's colour, pill, paragraph and age line.
 * The colour and the texts follow view.granted, so they cannot disagree.
 */
#include "features/consent/consent_privacy_view.h"

#include "features/consent/consent_logic.h"

namespace consent {

ConsentPrivacyView buildView(const ConsentPrivacyInputs &in, const QDateTime &now)
{
    const std::optional<bool> &allowed = in.allowed;
    const std::optional<QDateTime> &reportedAt = in.reportedAt;
    ConsentPrivacyView view;
    // An unknown consent takes the same path as a refused one, so the page does not claim access
    // before the feed has said so.
    view.granted = allowed.value_or(false);
    view.statusColor = statusColor(view.granted);
    if (view.granted) {
        view.pillText = QStringLiteral("Access Granted");
        view.pillIcon = QStringLiteral("verified");
        view.paragraph = QStringLiteral("You have granted explicit consent to Kelvora\u2019s AI optimization and "
                                        "control of your energy devices.");
    } else {
        view.pillText = QStringLiteral("Access Revoked");
        view.pillIcon = QStringLiteral("block");
        view.paragraph = QStringLiteral(
            "AI optimization is currently disabled. You can opt in again at any time from this screen.");
    }
    // Empty when no report time is known.
    view.ageText = confirmedAgo(reportedAt, now);
    return view;
}

} // namespace consent
