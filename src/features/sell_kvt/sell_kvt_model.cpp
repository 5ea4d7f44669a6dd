#include "features/sell_kvt/sell_kvt_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"

SellKvtModel::SellKvtModel(QObject *parent) : CellWatcher(parent)
{
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        m_selectedDeviceId = id.value_or(QString());
        rebuild();
    });
    watch(dashboardSummaryProvider, [this](const SummaryFeedValue &value) {
        m_page = LoadState::of(value);
        m_summary = summaryOrNull(value);
        rebuild();
    });
}

void SellKvtModel::rebuild()
{
    sell_kvt::SellKvtView next =
        sell_kvt::buildView(m_page, m_selectedDeviceId, m_summary ? &*m_summary : nullptr);
    updateIfChanged(m_view, std::move(next), this, &SellKvtModel::viewChanged);
}

void SellKvtModel::openTransakSetup()
{
    read(appRouterProvider)->go(QStringLiteral("/transak-setup"));
}

void SellKvtModel::back()
{
    const std::shared_ptr<AppRouter> router = read(appRouterProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/rewards"));
}
