/*
 * Each summary change the watcher writes into m_inputs.shown rebuilds the whole page view and
 * publishes it; the two button handlers only navigate.
 */
#include "features/sell_kvt/sell_kvt_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"

SellKvtModel::SellKvtModel(QObject *parent) : ScreenModel(parent)
{
    // The callback takes no argument: it reads the summary from m_inputs.shown, the member handed
    // over here.
    watchShownSummary(FeedKeep::KeepLast, m_inputs.shown, [this] { rebuild(); });
}

void SellKvtModel::rebuild()
{
    publish(sell_kvt::buildView(m_inputs));
}

void SellKvtModel::publish(sell_kvt::SellKvtView next)
{
    updateIfChanged(m_view, std::move(next), this, &SellKvtModel::viewChanged);
}

void SellKvtModel::openTransakSetup()
{
    read(appRouterProvider)->go(QStringLiteral("/transak-setup"));
}

void SellKvtModel::back()
{
    navigateBack(QStringLiteral("/rewards"));
}
