/*
 * Connects the devices page to the session, the selected hub and the router. Changes of account,
 * summary or search text are stored in the inputs, and each leads to a full rebuild that is then
 * published as rows and view. The remaining methods only navigate, except that choosing a row also
 * selects its hub.
 */
#include "features/devices/devices_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"
#include "features/devices/devices_logic.h"

DevicesModel::DevicesModel(QObject *parent) : ScreenModel(parent)
{
    watch(authControllerProvider, [this](const AsyncValue<AuthSessionState> &session) {
        const AuthSessionState *state = session.valuePtr();
        // A session without a value or a user empties the list, so the hubs of an earlier account
        // do not stay on the page.
        m_inputs.accountIds = state && state->user
                                  ? accountDeviceIds(state->user->defaultDeviceId, state->user->devices)
                                  : QStringList();
        rebuild();
    });
    // The hub and its summary come together: a new hub never stands beside
    // the summary of the one before.
    watchShownSummary(FeedKeep::KeepLast, m_inputs.shown, [this] { rebuild(); });
}

void DevicesModel::rebuild()
{

    // Ages are taken against the clock of this rebuild; they do not tick between rebuilds.
    publish(devices::buildView(m_inputs, QDateTime::currentDateTime()));
}

void DevicesModel::publish(devices::DevicesPage next)
{
    // The rows go in before the view, so a handler of viewChanged that reads rowCount finds the
    // list already updated.
    m_rows.setRows(std::move(next.rows));
    updateIfChanged(m_view, std::move(next.view), this, &DevicesModel::viewChanged);
}

void DevicesModel::search(const QString &text)
{
    m_inputs.search = text;
    rebuild();
}

void DevicesModel::choose(int row)
{
    if (m_chosen || row < 0 || row >= m_rows.rows().size())
        return;
    m_chosen = true;
    // Uses the full id of the row, since the shown one may be cut. The row number refers to the
    // filtered list as last published.
    controller(selectedDeviceProvider)->chooseDevice(m_rows.rows().at(row).deviceId);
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
    // The hub is read at the moment of the call, and without one there is no location to open.
    const std::optional<QString> hub = read(selectedDeviceIdProvider);
    if (!hub)
        return;
    read(appRouterProvider)->go(devices::inverterSetupLocation(*hub));
}

void DevicesModel::openOnboarding()
{
    read(appRouterProvider)->go(QStringLiteral("/onboarding"));
}
