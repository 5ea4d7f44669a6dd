/*
 * Keeps the page's inputs, rebuilds the view from them after each change, and runs the discovery
 * fetch and the save as coroutines. The summary and selected-hub watchers, the user's picks and
 * both coroutines write into m_inputs, and rebuild() turns that into rows and view. The loading
 * and saving flags admit one fetch and one save at a time. After a suspension the page may be
 * gone, so each coroutine checks its guard before touching members again. An answer that reports a
 * running scan starts the timer that leads back to loadDiscovery.
 */
#include "features/inverter_setup/inverter_setup_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/repository_providers.h"
#include "core/network/api_error.h"
#include "features/common/view_update.h"
#include "models/decoding_error.h"
#include "repositories/device_repository.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>

using namespace inverter_setup;

namespace {

// Rethrows to recover the exception's type. The pointer must not be null, and the handlers are
// tried in order, so the specific types stand before std::exception.
QString textForm(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.toString();
    } catch (const DecodingError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

InverterSetupModel::InverterSetupModel(QObject *parent) : ScreenModel(parent)
{
    // One shot per answer: loadDiscovery starts the timer again only after a fetch has ended, so
    // slow answers do not pile up requests.
    m_scanRecheck.setSingleShot(true);
    m_scanRecheck.setInterval(kScanRecheckMs);
    connect(&m_scanRecheck, &QTimer::timeout, this, &InverterSetupModel::refresh);

    // Not seen until this hub's summary comes: another hub's profile must
    // not stand in for this one's.
    watchHubSummary(FeedKeep::NoneWhileLoading,
                    [this](std::optional<DeviceSummary> summary, const SummaryFeedValue &value) {
        m_inputs.summary = std::move(summary);
        // Kept beside the summary because a missing summary alone does not tell waiting from
        // failure; buildView offers Retry only for the latter.
        m_inputs.summaryFailed = value.status() == SummaryFeedValue::Status::Error;
        rebuild();
    });
    // No selection is held as an empty string. saveSelection selects the hub itself while saving
    // is set, which is why a change during a save leaves the status message alone.
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        const QString hub = id.value_or(QString()).trimmed();
        // What the page said about one hub (or about none) is not true of another.
        if (hub != m_inputs.selectedId && !m_inputs.state.saving)
            m_inputs.state.statusMessage.reset();
        m_inputs.selectedId = hub;
        rebuild();
    });
}

// Only the view is rebuilt; loading the discovery document takes a separate call to refresh().
void InverterSetupModel::setRouteDeviceId(const QString &id)
{
    m_inputs.routeDeviceId = id;
    rebuild();
}

QString InverterSetupModel::deviceId() const
{
    return deviceIdOf(m_inputs);
}

void InverterSetupModel::rebuild()
{
    // The entry lists and the visible rows come from the same document through the same functions,
    // so a row number from the page finds its entry here. Changing one side without the other
    // would make a click choose the wrong source.
    m_discoveredEntries = discoveredSources(m_inputs.state.document);
    m_manualEntries = manualSources(m_inputs.state.document);
    publish(buildView(m_inputs));
}

void InverterSetupModel::publish(InverterSetupPage next)
{
    // The rows go first, so whoever reacts to viewChanged already finds the new lists.
    m_discovered.setRows(std::move(next.discovered));
    m_manual.setRows(std::move(next.manual));
    updateIfChanged(m_view, std::move(next.view), this, &InverterSetupModel::viewChanged);
}

void InverterSetupModel::setStatus(const QString &message, bool ok)
{
    m_inputs.state.statusMessage = message;
    m_inputs.state.statusOk = ok;
    rebuild();
}

void InverterSetupModel::refresh()
{
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle.
    loadDiscovery();
}

void InverterSetupModel::refreshFromKeyboard(bool autoRepeat)
{
    // Holding the key down counts as one press.
    if (!autoRepeat)
        refresh();
}

void InverterSetupModel::retrySummary()
{
    if (m_view.canRetrySummary)
        invalidate(dashboardSummaryProvider);
}

QCoro::Task<> InverterSetupModel::loadDiscovery()
{
    const QString id = deviceId();
    if (id.isEmpty() || m_inputs.state.loading)
        co_return;
    // A manual refresh replaces the pending recheck, which would otherwise fire on its old
    // schedule.
    m_scanRecheck.stop();
    // Set before the first suspension, so a second call made while the request is out returns at
    // the check above.
    m_inputs.state.loading = true;
    m_inputs.state.loadError.reset();
    rebuild();

    const PageGuard<InverterSetupModel> self(this);
    std::optional<QJsonObject> document;
    std::exception_ptr failure;
    try {
        // The local shared pointer keeps the repository alive while the request is suspended.
        const std::shared_ptr<DeviceRepository> devices = read(deviceRepositoryProvider);
        document = co_await devices->fetchSourceDiscovery(id);
    } catch (...) {
        // Only stored here, because the guard has to be checked before the error can be written to
        // the page.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_inputs.state.loading = false;
    // A failure leaves the previous document in place, so the rows already shown stay available to
    // choose from.
    if (document)
        m_inputs.state.document = std::move(document);
    else
        m_inputs.state.loadError = textForm(failure);
    rebuild();
    // Reads the view that rebuild() has just made. A load error clears scanning there, so a failed
    // fetch ends the automatic rechecks until the next refresh.
    if (m_view.scanning)
        m_scanRecheck.start();
}

void InverterSetupModel::chooseDiscovered(int row)
{
    if (row < 0 || row >= m_discoveredEntries.size())
        return;
    // The namespace is spelled out because the member of the same name hides the free function.
    m_inputs.state.choice = inverter_setup::chooseDiscovered(m_discoveredEntries.at(row));
    rebuild();
}

void InverterSetupModel::chooseManual(int row)
{
    if (row < 0 || row >= m_manualEntries.size())
        return;
    m_inputs.state.choice = inverter_setup::chooseManual(m_manualEntries.at(row));
    rebuild();
}

// Treats both lists as one, discovered rows first. With 2 discovered and 6 manual rows, position 3
// is manual row 1.
void InverterSetupModel::moveChoice(int step)
{
    const QList<SourceOption> &discovered = m_discovered.rows();
    const QList<SourceOption> &manual = m_manual.rows();
    const qsizetype total = discovered.size() + manual.size();
    if (total == 0 || step == 0)
        return;
    qsizetype current = -1;
    for (qsizetype i = 0; i < total && current < 0; ++i) {
        const bool selected =
            i < discovered.size() ? discovered.at(i).selected : manual.at(i - discovered.size()).selected;
        if (selected)
            current = i;
    }
    // With nothing selected, a step down starts at the first row and a step up at the last.
    // Otherwise the ends hold: from position 7 of 8, a step of 1 stays at 7.
    const qsizetype next
        = current < 0 ? (step > 0 ? 0 : total - 1) : std::clamp<qsizetype>(current + step, 0, total - 1);
    if (next < discovered.size())
        chooseDiscovered(int(next));
    else
        chooseManual(int(next - discovered.size()));
}

void InverterSetupModel::save()
{
    saveSelection();
}

void InverterSetupModel::saveFromKeyboard(bool autoRepeat)
{
    if (!autoRepeat)
        save();
}

QCoro::Task<> InverterSetupModel::saveSelection()
{
    if (m_inputs.state.saving)
        co_return;
    const QString id = deviceId();
    if (id.isEmpty()) {
        setStatus(QStringLiteral("No hub is selected yet."), false);
        co_return;
    }
    // Uses the result of the last rebuild, which refuses while a selected hub's summary is
    // missing. The missing hub is handled earlier because it gets a message.
    if (!m_view.canSave)
        co_return;
    // Both arguments of the request are built from this one snapshot.
    const Choice choice = m_inputs.state.choice;
    const std::optional<DeviceSummary> summary = m_inputs.summary;
    m_inputs.state.saving = true;
    rebuild();

    const PageGuard<InverterSetupModel> self(this);
    // Selecting the hub and restarting its feed outlive the page.
    const QPointer<Scope> scope = this->scope();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<DeviceRepository> devices = read(deviceRepositoryProvider);
        // A throw skips the selection below, so the hub is chosen only once its profile has been
        // stored.
        co_await devices->upsertOnboardingProfile(id, buildConnectorConfig(choice, summary),
                                                  transportConnectorType(summary));
        if (scope)
            scope->controller(selectedDeviceProvider)->chooseDevice(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setStatus(QStringLiteral("Could not save inverter LAN selection right now."), false);
        toastFailure(QStringLiteral("Save failed: "), textForm(failure));
    } else {
        setStatus(QStringLiteral("Inverter LAN source saved."), true);
        // saving stays set during the pause, so a second save is refused while the success message
        // shows.
        co_await QCoro::sleepFor(std::chrono::milliseconds(kHomeDelayMs));
        if (!self)
            co_return;
        read(appRouterProvider)->go(QStringLiteral("/home"));
        // Navigation can destroy this page, so the guard is checked once more before the flag is
        // cleared.
        if (!self)
            co_return;
    }
    m_inputs.state.saving = false;
    rebuild();
}

void InverterSetupModel::back()
{
    navigateBack(QStringLiteral("/home"));
}

void InverterSetupModel::later()
{
    // Goes home without saving and, unlike back(), without trying to pop a page first.
    read(appRouterProvider)->go(QStringLiteral("/home"));
}
