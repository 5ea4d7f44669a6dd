#include "features/devices/devices_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "features/devices/devices_logic.h"

DevicesModel::DevicesModel(QObject *parent) : CellWatcher(parent)
{
    // Each change rebuilds from all three cells as they are now: a new hub
    // and its feed's restart arrive as two callbacks, and a copy of the
    // summary kept from before would show the previous hub's state under
    // the new id in between.
    watch(selectedDeviceIdProvider, [this] { rebuild(); });
    watch(authControllerProvider, [this] { rebuild(); });
    watch(dashboardSummaryProvider, [this] { rebuild(); });
}

void DevicesModel::rebuild()
{
    devices::DevicesInputs inputs;
    inputs.selectedId = read(selectedDeviceIdProvider).value_or(QString());
    const AsyncValue<AuthSessionState> session = read(authControllerProvider);
    if (const AuthSessionState *state = session.valuePtr(); state && state->user)
        inputs.accountIds = accountDeviceIds(state->user->defaultDeviceId, state->user->devices);
    // Loading after another hub (or a failure) counts as no summary.
    const SummaryFeedValue feed = read(dashboardSummaryProvider);
    if (feed.shown() == SummaryFeedValue::Status::Data)
        inputs.summary = summaryOrNull(feed);
    inputs.search = m_search;

    // Ages are taken against the clock of this rebuild; they do not tick between rebuilds.
    devices::DevicesPage next = devices::buildView(inputs, QDateTime::currentDateTime());
    if (next == m_page)
        return;
    const bool viewDiffers = !(next.view == m_page.view);
    m_page = std::move(next);
    m_rows.setRows(m_page.rows);
    if (viewDiffers)
        emit viewChanged();
}

void DevicesModel::search(const QString &text)
{
    m_search = text;
    rebuild();
}

void DevicesModel::choose(int row)
{
    if (m_chosen || row < 0 || row >= m_page.rows.size())
        return;
    m_chosen = true;
    controller(selectedDeviceProvider)->chooseDevice(m_page.rows.at(row).deviceId);
    read(appRouterProvider)->go(QStringLiteral("/home"));
}

void DevicesModel::openDevicePicker()
{
    read(appRouterProvider)->go(QStringLiteral("/device-picker"));
}

void DevicesModel::openConsent()
{
    read(appRouterProvider)->go(QStringLiteral("/consent-privacy"));
}

void DevicesModel::pairNewHub()
{
    read(appRouterProvider)->go(QStringLiteral("/connector-setup"));
}

void DevicesModel::findInverter()
{
    const std::optional<QString> hub = read(selectedDeviceIdProvider);
    if (!hub)
        return;
    read(appRouterProvider)->go(devices::inverterSetupLocation(*hub));
}

void DevicesModel::openOnboarding()
{
    read(appRouterProvider)->go(QStringLiteral("/onboarding"));
}
