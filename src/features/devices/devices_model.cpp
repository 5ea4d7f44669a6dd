#include "features/devices/devices_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "features/devices/devices_logic.h"

DevicesModel::DevicesModel(QObject *parent) : ScreenModel(parent)
{
    watch(authControllerProvider, [this](const AsyncValue<AuthSessionState> &session) {
        const AuthSessionState *state = session.valuePtr();
        m_inputs.accountIds = state && state->user
                                  ? accountDeviceIds(state->user->defaultDeviceId, state->user->devices)
                                  : QStringList();
        rebuild();
    });
    // The hub and its summary come together: a new hub never stands beside
    // the summary of the one before.
    watchShownSummary(FeedKeep::ShownData, m_shown, [this] {
        m_inputs.selectedId = m_shown.hubId;
        m_inputs.summary = m_shown.summary;
        rebuild();
    });
}

void DevicesModel::rebuild()
{

    // Ages are taken against the clock of this rebuild; they do not tick between rebuilds.
    devices::DevicesPage next = devices::buildView(m_inputs, QDateTime::currentDateTime());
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
    m_inputs.search = text;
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
