#include "app/device_state.h"

#include <QPointer>

#include "app/providers/dashboard_providers.h"
#include "core/storage/preferences_error.h"
#include "core/storage/preferences_store.h"

namespace {
const QString kSelectedDeviceKey = QStringLiteral("kv_desktop_selected_device");
}

QStringList accountDeviceIds(const std::optional<QString> &defaultDeviceId, const QStringList &devices)
{
    QStringList candidates;
    for (const QString &id : devices) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !candidates.contains(trimmed))
            candidates.append(trimmed);
    }
    const QString fallback = defaultDeviceId.value_or(QString()).trimmed();
    if (!fallback.isEmpty() && !candidates.contains(fallback))
        candidates.append(fallback);
    return candidates;
}

QString chooseDeviceForUser(const QString &storedId, const std::optional<QString> &defaultDeviceId,
                            const QStringList &devices)
{
    const QStringList candidates = accountDeviceIds(defaultDeviceId, devices);
    const QString fallback = defaultDeviceId.value_or(QString()).trimmed();

    const QString stored = storedId.trimmed();
    if (!stored.isEmpty() && candidates.contains(stored))
        return stored;
    if (!fallback.isEmpty())
        return fallback;
    return candidates.isEmpty() ? QString() : candidates.constFirst();
}

void SelectedDeviceController::setDevice(const QString &deviceId)
{
    const QString id = deviceId.trimmed();
    setState(id);
    persist(id); // not awaited: the value is already set, only the stored copy may lag
}

void SelectedDeviceController::chooseDevice(const QString &deviceId)
{
    const bool sameHub = deviceId.trimmed() == state();
    setDevice(deviceId);
    // Invalidating after a change as well would fetch twice and, as a
    // refresh, keep showing the previous hub's summary under the new id.
    if (sameHub)
        ref().invalidate(dashboardSummaryProvider);
}

void SelectedDeviceController::clear()
{
    setDevice(QString());
}

QCoro::Task<void> SelectedDeviceController::restoreForUser(std::optional<QString> defaultDeviceId,
                                                           QStringList devices)
{
    QPointer<SelectedDeviceController> self(this);
    PreferencesStore *store = co_await PreferencesStore::instance();
    QString stored;
    try {
        stored = store->getString(kSelectedDeviceKey).value_or(QString());
    } catch (const PreferencesError &) {
        // A value of another type (a number, a list) counts as no choice;
        // the choice made below replaces it.
    }
    if (!self)
        co_return;
    setDevice(chooseDeviceForUser(stored, defaultDeviceId, devices));
}

QCoro::Task<void> SelectedDeviceController::persist(QString deviceId)
{
    try {
        PreferencesStore *store = co_await PreferencesStore::instance();
        if (deviceId.isEmpty()) {
            auto removal = store->remove(kSelectedDeviceKey);
            co_await std::move(removal);
        } else {
            auto write = store->setString(kSelectedDeviceKey, deviceId);
            co_await std::move(write);
        }
    } catch (...) {
        // Reported to no one: the value is set, only the stored copy is stale.
    }
}

const ControllerProvider<SelectedDeviceController> selectedDeviceProvider =
    controllerProvider<SelectedDeviceController>(KeepAlive);

const Provider<std::optional<QString>> selectedDeviceIdProvider = computedProvider(
    [](Ref &ref) -> std::optional<QString> {
        const QString id = ref.watch(selectedDeviceProvider).trimmed();
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    },
    AutoDispose);
