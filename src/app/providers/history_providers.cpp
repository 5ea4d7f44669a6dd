/*
 * Opens the local energy history and files each summary's samples under an account hash and a hub.
 * recordSummary does this for the summary feed: it reads the store, builds the key from the
 * session cell, converts the samples and records them, stopping quietly when a step yields
 * nothing. It reads the cells without watching them, so their changes do not restart the calling
 * feed through here.
 */
#include "app/providers/history_providers.h"

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/toast_center.h"
#include "models/trace_samples.h"

#include <QCryptographicHash>
#include <QDir>

const Provider<std::shared_ptr<HistoryStore>> historyStoreProvider = computedProvider(
    [](Ref &ref) -> std::shared_ptr<HistoryStore> {
        const QString path = HistoryStore::defaultFilePath();
        return path.isEmpty() ? nullptr : openHistoryStore(path, ref.read(toastCenterProvider));
    },
    KeepAlive);

std::shared_ptr<HistoryStore> openHistoryStore(const QString &path, std::shared_ptr<ToastCenter> toasts)
{
    // The connection below captures a raw pointer to the store; a shared one, held by the store's
    // own connection, would keep the store alive for good.
    auto store = std::make_shared<HistoryStore>(path);
    // Opening happens once per store, so this is said at most once per run.
    QObject::connect(store.get(), &HistoryStore::stateChanged, store.get(), [store = store.get(), toasts] {
        if (store->state() == HistoryStore::State::On && !store->keptAs().isEmpty() && toasts)
            toasts->show(historyStartedAfreshText(store->keptAs()));
    });
    return store;
}

std::optional<HistoryKey> historyKeyOf(const AuthSessionState &session, const QString &hub)
{
    const QString trimmedHub = hub.trimmed();
    if (!session.isAuthenticated() || trimmedHub.isEmpty())
        return std::nullopt;
    return HistoryKey{historyAccountOf(session.user->email), trimmedHub};
}

std::optional<HistoryKey> historyKeyOf(const AsyncValue<AuthSessionState> &session, const QString &hub)
{
    const AuthSessionState *state = session.valuePtr();
    return state ? historyKeyOf(*state, hub) : std::nullopt;
}

QString historyAccountOf(const QString &email)
{
    // Capitals and outer spaces are removed first, so different spellings of one address give the
    // same account.
    const QByteArray normalised = email.trimmed().toLower().toUtf8();
    // SHA-256 gives 64 hex digits, of which the first 32 (128 bits) are kept. Changing this length
    // or the normalising would give accounts new keys, and rows already stored would no longer
    // match.
    return QString::fromLatin1(QCryptographicHash::hash(normalised, QCryptographicHash::Sha256).toHex().left(32));
}

QString historyStartedAfreshText(const QString &keptAs)
{
    return QStringLiteral("Local energy history was damaged and has been started afresh. The old file was kept as %1.")
        .arg(QDir::toNativeSeparators(keptAs));
}

void recordSummary(Ref &ref, const QString &hub, const DeviceSummary &summary)
{
    const std::shared_ptr<HistoryStore> store = ref.read(historyStoreProvider);
    if (!store)
        return;
    const std::optional<HistoryKey> key = historyKeyOf(ref.read(authControllerProvider), hub);
    if (!key)
        return;
    const HistorySeries samples = trace_samples::forHistory(summary.traceSamples());
    if (!samples.isEmpty())
        store->record(*key, samples);
}
