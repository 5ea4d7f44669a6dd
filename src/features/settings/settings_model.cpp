/*
 * Collects settings, consent, session, environment, hub summary and latency into one inputs
 * struct, and rebuilds the whole page from it after each change. Most setters write only to the
 * settings controller; the new value comes back through the settings watch, so the page shows what
 * the store holds. Card states and busy flags have no store and live in the inputs themselves.
 * Exporting, deleting history and signing out are coroutines: each sets its busy flag before the
 * first suspension, and afterwards checks that the page still exists before touching it.
 */
#include "features/settings/settings_model.h"

#include "app/app_env.h"
#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/diagnostics_bundle.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/history_providers.h"
#include "app/providers/repository_providers.h"
#include "app/settings_state.h"
#include "app/toast_center.h"
#include "features/common/view_update.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <exception>

namespace {

const QString kTokenLeftToast = QStringLiteral(
    "Signed out, but the saved sign-in could not be removed from this computer. The next start may sign you in "
    "again.");

} // namespace

SettingsModel::SettingsModel(QObject *parent) : ScreenModel(parent)
{
    watch(settingsProvider, [this](const SettingsState &state) {
        m_inputs.settings = state;
        rebuild();
    });
    watch(consentAllowedProvider, [this](const std::optional<bool> &allowed) {
        m_inputs.consentAllowed = allowed;
        rebuild();
    });
    watch(authControllerProvider, [this](const AsyncValue<AuthSessionState> &session) {
        const AuthSessionState *state = session.valuePtr();
        // Without a session value or a user the e-mail becomes none, so the address of an earlier
        // user does not stay on the page.
        m_inputs.userEmail = state && state->user ? std::optional<QString>(state->user->email) : std::nullopt;
        rebuild();
    });
    watch(appEnvProvider, [this](const AppEnv &env) {
        m_inputs.apiBaseUrl = env.apiBaseUrl;
        rebuild();
    });
    watchHubSummary(FeedKeep::KeepLast, [this](std::optional<DeviceSummary> summary, const SummaryFeedValue &) {
        m_inputs.summary = std::move(summary);
        rebuild();
    });
    // Every poll writes the latency: the spread of the request log is read
    // again with it.
    watch(dashboardApiLatencyMsProvider, [this](const std::optional<int> &latencyMs) {
        m_inputs.latencyMs = latencyMs;
        m_inputs.latencySpread = read(requestLogProvider)->spread();
        rebuild();
    });
}

void SettingsModel::rebuild()
{
    publish(settings::buildView(m_inputs));
}

void SettingsModel::publish(settings::SettingsPage next)
{
    // Both row lists are replaced before the view, so a handler of viewChanged already finds the
    // new rows. Each move takes a different member of next, which leaves next.view intact for the
    // last line.
    m_pollingOptions.setRows(std::move(next.pollingOptions));
    m_autonomyOptions.setRows(std::move(next.autonomyOptions));
    updateIfChanged(m_view, std::move(next.view), this, &SettingsModel::viewChanged);
}

void SettingsModel::tell(const settings::DialogText &dialog)
{
    emit dialogRequested(dialog.title, dialog.message);
}

void SettingsModel::back()
{
    navigateBack(QStringLiteral("/home"));
}

void SettingsModel::toggleAiCard()
{
    // Kept in the inputs rather than the view, since each rebuild replaces the view and would lose
    // the state.
    m_inputs.aiExpanded = !m_inputs.aiExpanded;
    rebuild();
}

void SettingsModel::toggleNetworkCard()
{
    m_inputs.networkExpanded = !m_inputs.networkExpanded;
    rebuild();
}

void SettingsModel::setPollingSeconds(int seconds)
{
    controller(settingsProvider)->setPollingSeconds(seconds);
}

void SettingsModel::choosePollingOption(int index)
{
    const QList<int> &choices = settings::pollingChoices();
    // The index comes from QML, and QList::at() requires it to be in range.
    if (index < 0 || index >= choices.size())
        return;
    setPollingSeconds(choices.at(index));
}

void SettingsModel::setKeepInTray(bool keep)
{
    controller(settingsProvider)->setKeepInTray(keep);
}

void SettingsModel::setNotifications(bool on)
{
    controller(settingsProvider)->setNotifications(on);
}

void SettingsModel::setOfflineMode(bool offline)
{
    controller(settingsProvider)->setOfflineMode(offline);
}

void SettingsModel::setAiEnabled(bool enabled)
{
    controller(settingsProvider)->setAiEnabled(enabled);
}

void SettingsModel::setAutonomyLevel(int level)
{
    // The check runs before the cast and relies on AdvisoryOnly being the lowest level and
    // FullyAutonomous the highest; a level added outside that span would be refused here.
    if (level < static_cast<int>(AutonomyLevel::AdvisoryOnly)
        || level > static_cast<int>(AutonomyLevel::FullyAutonomous))
        return;
    controller(settingsProvider)->setAutonomyLevel(static_cast<AutonomyLevel>(level));
}

void SettingsModel::toggleAdvancedMode()
{
    SettingsController *store = controller(settingsProvider);
    // Read before the toggle, because the dialog is worded from the state that was left.
    const bool wasOn = store->state().advancedMode;
    store->toggleAdvancedMode();
    tell(settings::advancedModeDialog(wasOn));
}

void SettingsModel::openConsent()
{
    read(appRouterProvider)->go(QStringLiteral("/consent-privacy"));
}

QUrl SettingsModel::suggestedLogFile() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty case needs its own test: QDir takes an empty path as the working directory, which
    // would pass as existing.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(diagnostics::suggestedFileName(QDateTime::currentDateTime())));
}

void SettingsModel::exportLogs(const QUrl &file)
{
    // A URL that is not a local file has no path to write to, and the coroutine dereferences the
    // scope at once, so both are checked before it starts.
    if (!file.isLocalFile() || m_inputs.exportingLogs || !scope())
        return;
    writeDiagnostics(file.toLocalFile());
}

// The path is taken by value: the coroutine still needs it after suspending, when the caller's
// temporary is gone.
QCoro::Task<> SettingsModel::writeDiagnostics(QString path)
{
    const PageGuard<SettingsModel> self(this);
    // Guarded apart from the page: after the wait, the toast is reached through this pointer and
    // not through the model, which may be destroyed by then.
    const QPointer<Scope> cells = scope();
    diagnostics::BundleInputs inputs = diagnostics::gatherInputs(*cells);
    m_inputs.exportingLogs = true;
    rebuild();
    // The shared pointer held in the coroutine's frame keeps the store alive while span() is
    // awaited.
    const std::shared_ptr<HistoryStore> store = read(historyStoreProvider);
    const std::optional<HistoryKey> key =
        historyKeyOf(read(authControllerProvider), inputs.hubId.value_or(QString()));
    if (store) {
        diagnostics::HistoryFacts facts;
        facts.fileBytes = QFileInfo(store->path()).size();
        facts.state = store->state() == HistoryStore::State::Off ? store->offReason() : QStringLiteral("on");
        // Without a history key, or when the store has no span for it, the two times keep their
        // defaults and the file size and state are still reported.
        if (key) {
            const std::optional<std::pair<qint64, qint64>> span = co_await store->span(*key);
            if (span) {
                facts.firstMs = span->first;
                facts.lastMs = span->second;
            }
        }
        inputs.history = facts;
    }
    // A lost scope ends the export before anything is written. A closed page alone does not: the
    // zip is still written and the toast shown.
    if (!cells)
        co_return;
    QString error;
    const bool written = diagnostics::writeZip(path, diagnostics::bundleFiles(inputs), &error);
    cells->read(toastCenterProvider)
        ->show(written ? QStringLiteral("Diagnostics saved to %1").arg(QDir::toNativeSeparators(path))
                       : QStringLiteral("Could not save the diagnostics: %1").arg(error));
    // From here on members of the page are used, so this check must stay ahead of them.
    if (!self)
        co_return;
    m_inputs.exportingLogs = false;
    rebuild();
}

void SettingsModel::showSupport()
{
    tell(settings::supportDialog());
}

void SettingsModel::showPrivacy()
{
    tell(settings::privacyDialog());
}

void SettingsModel::showRawPayload()
{
    emit rawPayloadReady(settings::rawPayloadText(m_inputs.summary));
}

void SettingsModel::copy(const QString &text)
{
    copyToClipboard(text);
}

void SettingsModel::simulateLatencyToggled()
{
    tell(settings::simulateLatencyDialog());
}

void SettingsModel::requestDeleteLocalHistory()
{
    // QML cannot await a task, so this wrapper drops it. A QCoro task starts at once and runs on
    // after its handle is destroyed.
    deleteLocalHistory();
}

QCoro::Task<> SettingsModel::deleteLocalHistory()
{
    const std::shared_ptr<HistoryStore> store = read(historyStoreProvider);
    // A copy in the coroutine's frame, because the state pointer taken from it must stay valid for
    // as long as the coroutine runs.
    const AsyncValue<AuthSessionState> session = read(authControllerProvider);
    const AuthSessionState *state = session.valuePtr();
    if (m_inputs.deletingHistory || !store || !state || !state->user)
        co_return;
    const PageGuard<SettingsModel> self(this);
    const QPointer<Scope> cells = scope();
    m_inputs.deletingHistory = true;
    rebuild();
    // The account is worked out before the wait, so a change of session in the meantime does not
    // alter whose history is erased.
    const bool erased = co_await store->erase(historyAccountOf(state->user->email));
    if (cells)
        cells->read(toastCenterProvider)
            ->show(erased ? QStringLiteral("Local energy history deleted")
                          : QStringLiteral("Could not delete the local energy history"));
    if (!self)
        co_return;
    m_inputs.deletingHistory = false;
    rebuild();
}

void SettingsModel::requestSignOut()
{
    signOut();
}

QCoro::Task<> SettingsModel::signOut()
{
    // The second press ends here, since the flag is set before logout() is awaited.
    if (m_inputs.signingOut)
        co_return;
    const PageGuard<SettingsModel> self(this);
    // The toast is told even when the page is gone by then.
    const QPointer<Scope> cells = scope();
    m_inputs.signingOut = true;
    rebuild();

    bool tokenLeft = false;
    try {
        co_await controller(authControllerProvider)->logout();
    } catch (const std::exception &) {
        // The session is closed either way; only the stored token may remain.
        tokenLeft = true;
    }
    if (tokenLeft && cells)
        cells->read(toastCenterProvider)->show(kTokenLeftToast);
    // Navigation goes through the page's own read(), so it happens only while the page lives.
    if (!self)
        co_return;
    // Still busy: the page is on its way out and takes no second press.
    read(appRouterProvider)->go(QStringLiteral("/signin"));
}
