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
    m_scanRecheck.setSingleShot(true);
    m_scanRecheck.setInterval(kScanRecheckMs);
    connect(&m_scanRecheck, &QTimer::timeout, this, &InverterSetupModel::refresh);

    // Not seen until this hub's summary comes: another hub's profile must
    // not stand in for this one's.
    watchHubSummary(FeedKeep::NoneWhileLoading,
                    [this](std::optional<DeviceSummary> summary, const SummaryFeedValue &value) {
        m_summary = std::move(summary);
        m_summaryFailed = value.status() == SummaryFeedValue::Status::Error;
        rebuild();
    });
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        const QString hub = id.value_or(QString()).trimmed();
        // What the page said about one hub (or about none) is not true of another.
        if (hub != m_selectedId && !m_state.saving)
            m_state.statusMessage.reset();
        m_selectedId = hub;
        rebuild();
    });
}

void InverterSetupModel::setRouteDeviceId(const QString &id)
{
    m_routeDeviceId = id;
    rebuild();
}

QString InverterSetupModel::deviceId() const
{
    return m_selectedId.isEmpty() ? m_routeDeviceId.trimmed() : m_selectedId;
}

void InverterSetupModel::rebuild()
{
    m_discoveredEntries = discoveredSources(m_state.document);
    m_manualEntries = manualSources(m_state.document);
    Inputs inputs{m_state, deviceId(), !m_selectedId.isEmpty(), m_summary, m_summaryFailed};
    InverterSetupPage next = buildView(inputs);
    m_discovered.setRows(next.discovered);
    m_manual.setRows(next.manual);
    m_page.discovered = std::move(next.discovered);
    m_page.manual = std::move(next.manual);
    updateIfChanged(m_page.view, std::move(next.view), this, &InverterSetupModel::viewChanged);
}

void InverterSetupModel::setStatus(const QString &message, bool ok)
{
    m_state.statusMessage = message;
    m_state.statusOk = ok;
    rebuild();
}

void InverterSetupModel::refresh()
{
    loadDiscovery();
}

void InverterSetupModel::refreshFromKeyboard(bool autoRepeat)
{
    if (!autoRepeat)
        refresh();
}

void InverterSetupModel::retrySummary()
{
    if (m_page.view.canRetrySummary)
        invalidate(dashboardSummaryProvider);
}

QCoro::Task<> InverterSetupModel::loadDiscovery()
{
    const QString id = deviceId();
    if (id.isEmpty() || m_state.loading)
        co_return;
    m_scanRecheck.stop();
    m_state.loading = true;
    m_state.loadError.reset();
    rebuild();

    QPointer<InverterSetupModel> self(this);
    std::optional<QJsonObject> document;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<DeviceRepository> devices = read(deviceRepositoryProvider);
        document = co_await devices->fetchSourceDiscovery(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_state.loading = false;
    if (document)
        m_state.document = std::move(document);
    else
        m_state.loadError = textForm(failure);
    rebuild();
    if (m_page.view.scanning)
        m_scanRecheck.start();
}

void InverterSetupModel::chooseDiscovered(int row)
{
    if (row < 0 || row >= m_discoveredEntries.size())
        return;
    m_state.choice = inverter_setup::chooseDiscovered(m_discoveredEntries.at(row));
    rebuild();
}

void InverterSetupModel::chooseManual(int row)
{
    if (row < 0 || row >= m_manualEntries.size())
        return;
    m_state.choice = inverter_setup::chooseManual(m_manualEntries.at(row));
    rebuild();
}

void InverterSetupModel::moveChoice(int step)
{
    const qsizetype total = m_page.discovered.size() + m_page.manual.size();
    if (total == 0 || step == 0)
        return;
    qsizetype current = -1;
    for (qsizetype i = 0; i < total && current < 0; ++i) {
        const bool selected = i < m_page.discovered.size() ? m_page.discovered.at(i).selected
                                                            : m_page.manual.at(i - m_page.discovered.size()).selected;
        if (selected)
            current = i;
    }
    const qsizetype next = current < 0 ? (step > 0 ? 0 : total - 1) : std::clamp<qsizetype>(current + step, 0, total - 1);
    if (next < m_page.discovered.size())
        chooseDiscovered(int(next));
    else
        chooseManual(int(next - m_page.discovered.size()));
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
    if (m_state.saving)
        co_return;
    const QString id = deviceId();
    if (id.isEmpty()) {
        setStatus(QStringLiteral("No hub is selected yet."), false);
        co_return;
    }
    if (!m_page.view.canSave)
        co_return;
    const Choice choice = m_state.choice;
    const std::optional<DeviceSummary> summary = m_summary;
    m_state.saving = true;
    rebuild();

    QPointer<InverterSetupModel> self(this);
    // Selecting the hub and restarting its feed outlive the page.
    const QPointer<Scope> scope = this->scope();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<DeviceRepository> devices = read(deviceRepositoryProvider);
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
        toast(QStringLiteral("Save failed: ") + textForm(failure));
    } else {
        setStatus(QStringLiteral("Inverter LAN source saved."), true);
        co_await QCoro::sleepFor(std::chrono::milliseconds(kHomeDelayMs));
        if (!self)
            co_return;
        read(appRouterProvider)->go(QStringLiteral("/home"));
        if (!self)
            co_return;
    }
    m_state.saving = false;
    rebuild();
}

void InverterSetupModel::back()
{
    navigateBack(QStringLiteral("/home"));
}

void InverterSetupModel::later()
{
    read(appRouterProvider)->go(QStringLiteral("/home"));
}
