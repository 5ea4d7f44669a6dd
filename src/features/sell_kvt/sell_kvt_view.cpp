/*
 * Turns the shown hub summary into the texts of the sale page as plain functions without state,
 * with a dash standing in for a missing id or balance.
 */
#include "features/sell_kvt/sell_kvt_view.h"

#include "features/common/display_format.h"
#include "models/summary_readers.h"

namespace sell_kvt {

QString kvtBalanceText(const DeviceSummary *summary)
{
    if (!summary)
        return QStringLiteral("—");
    const std::optional<double> balance = summary::number(summary::payload(*summary), QStringLiteral("kvt_balance"));
    // Tests presence, not size: a reported 0 still gets the KVT text.
    return balance ? display::oneDecimal(*balance) + QStringLiteral(" KVT") : QStringLiteral("—");
}

SellKvtView buildView(const SellKvtInputs &in)
{
    const LoadState::Value page = in.shown.page;
    const QString &selectedDeviceId = in.shown.hubId;
    const DeviceSummary *summary = in.shown.get();
    SellKvtView view;
    view.page = page;
    const QString id = selectedDeviceId.trimmed();
    // Trimmed first, so an id of blanks only counts as none.
    view.deviceId = id.isEmpty() ? QStringLiteral("—") : display::shownText(id);
    view.balanceText = kvtBalanceText(summary);
    return view;
}

} // namespace sell_kvt
