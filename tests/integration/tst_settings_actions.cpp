// The settings screen's model over a root scope: its changes reach the real
// preferences file, its dialogs, and sign-out against the real credential
// store (a removal that fails too, on a bus whose Secret Service never
// answers).

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/settings_state.h"
#include "app/toast_center.h"
#include "core/storage/preferences_store.h"
#include "features/settings/settings_model.h"
#include "silent_secret_service.h"
#include "task_helpers.h"
#include "test_scope.h"

using namespace std::chrono_literals;

namespace {

// The sign-out label is compared with this address written out in full, so the two change
// together.
const QString kEmail = QStringLiteral("demo@kelvora.example");

// A signed-in session that is there at once; signing out is the real one.
class OpenSession : public AuthController
{
protected:
    // Reads neither store nor server, so the session's token says nothing about what the
    // credential store holds. Only the start is replaced: logout() is inherited from
    // AuthController.
    QCoro::Task<AuthSessionState> build() override
    {
        co_return AuthSessionState{QStringLiteral("tok"), AppUser{kEmail, std::nullopt, {}}};
    }
};

bool isSilentChild()
{
    return !qEnvironmentVariableIsEmpty("KV_SILENT_SECRETS_CHILD");
}

// Reads the disk anew on each call, past PreferencesStore and its loaded copy. A file that is
// absent or cannot be parsed gives an empty object, so a test can poll this until the write lands.
QJsonObject fileContents()
{
    QFile file(PreferencesStore::defaultFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// SettingsModel takes no scope and works on the root one, so openScope() must run before a model
// is made. The models are locals of the tests and are destroyed before cleanup() takes the scope
// down.
class TestSettingsActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<RootScope> m_scope;

    // A root scope on /settings whose session is open; `store` replaces the
    // credential-store entry when given.
    void openScope(std::optional<CredentialStore> store = std::nullopt)
    {
        // The overrides come before any model, whose first read of the session would otherwise
        // build the real controller.
        m_scope = std::make_unique<RootScope>();
        (*m_scope)->overrideWithFactory(authControllerProvider, [](Ref &) { return std::make_unique<OpenSession>(); });
        if (store)
            (*m_scope)->overrideWith(credentialStoreProvider, *store);
        rootAppRouter()->go(QStringLiteral("/settings"));
    }

private slots:
    void cleanup()
    {
        m_scope.reset();
        PreferencesStore::resetInstance();
        // Skipped in the child, where the service answers no call and a removal could not succeed.
        if (!isSilentChild())
            awaitTask(testCredentialStore().remove());
    }

    void changesReachThePreferencesFile()
    {
        if (isSilentChild())
            QSKIP("child run");
        openScope();
        SettingsModel model;
        QCOMPARE(model.view().pollingValue, QStringLiteral("3 seconds"));

        // An index into the options and not a number of seconds: 3 is the last one and stands for
        // 10 seconds.
        model.choosePollingOption(3);
        model.setOfflineMode(true);
        model.setAiEnabled(false);
        // The model takes the level as a number, while the file holds its name, "fullyAutonomous".
        model.setAutonomyLevel(static_cast<int>(AutonomyLevel::FullyAutonomous));

        // At once on the page…
        QCOMPARE(model.view().pollingValue, QStringLiteral("10 seconds"));
        QCOMPARE(model.view().pollingIndex, 3);
        QVERIFY(model.view().offlineMode);
        QVERIFY(!model.view().aiEnabled);
        QCOMPARE(model.view().autonomyValue, QStringLiteral("Fully autonomous"));
        QVERIFY(model.autonomyOptions()->rows().at(2).current);
        // …and in the file.
        QTRY_COMPARE(fileContents().value(key(SettingsController::kPollingSecondsKey)).toInt(), 10);
        const QJsonObject file = fileContents();
        QCOMPARE(file.value(key(SettingsController::kOfflineModeKey)), QJsonValue(true));
        QCOMPARE(file.value(key(SettingsController::kAiEnabledKey)), QJsonValue(false));
        QCOMPARE(file.value(key(SettingsController::kAutonomyLevelKey)), QJsonValue("fullyAutonomous"));

        // Indices the sheets do not have change nothing.
        QSignalSpy views(&model, &SettingsModel::viewChanged);
        model.choosePollingOption(4);
        model.choosePollingOption(-1);
        model.setAutonomyLevel(3);
        // The spy was attached after the valid changes, so the count covers only the three refused
        // indices.
        QCOMPARE(views.count(), 0);
        QCOMPARE(m_scope->get()->read(settingsProvider).pollingSeconds, 10);
    }

    void advancedModeTellsWhichWayItWent()
    {
        if (isSilentChild())
            QSKIP("child run");
        openScope();
        SettingsModel model;
        QSignalSpy dialogs(&model, &SettingsModel::dialogRequested);

        model.toggleAdvancedMode();
        QVERIFY(model.view().advancedMode);
        // Waited for before the second toggle; otherwise the later false could replace this value
        // before the file was looked at.
        QTRY_COMPARE(fileContents().value(key(SettingsController::kAdvancedModeKey)), QJsonValue(true));
        model.toggleAdvancedMode();
        QVERIFY(!model.view().advancedMode);
        QTRY_COMPARE(fileContents().value(key(SettingsController::kAdvancedModeKey)), QJsonValue(false));

        QCOMPARE(dialogs.count(), 2);
        QCOMPARE(dialogs.at(0), QVariantList({"Advanced Mode Enabled", "Advanced diagnostics unlocked."}));
        QCOMPARE(dialogs.at(1), QVariantList({"Advanced Mode Disabled", "Advanced diagnostics are now hidden."}));

        // The latency switch only says so; nothing is stored.
        const SettingsState before = m_scope->get()->read(settingsProvider);
        model.simulateLatencyToggled();
        QCOMPARE(dialogs.at(2), QVariantList({"Advanced Diagnostic", "Latency simulation is a UI placeholder."}));
        // Compares the whole state, so a change to any setting that takes part in the comparison
        // would show.
        QVERIFY(m_scope->get()->read(settingsProvider) == before);
    }

    // The cards' state belongs to the page: a page opened again starts collapsed.
    void cardsStartCollapsed()
    {
        if (isSilentChild())
            QSKIP("child run");
        openScope();
        auto first = std::make_unique<SettingsModel>();
        first->toggleAiCard();
        first->toggleNetworkCard();
        QVERIFY(first->view().aiExpanded);
        QVERIFY(first->view().networkExpanded);
        first->toggleAiCard();
        QVERIFY(!first->view().aiExpanded);
        // Both cards have to be open when the page closes. Left collapsed, the AI card would look
        // right on the new page even if its state had been kept somewhere.
        first->toggleAiCard();
        first.reset();
        SettingsModel again;
        QVERIFY(!again.view().aiExpanded);
        QVERIFY(!again.view().networkExpanded);
    }

    // Local first: the token is gone when sign-out ends, the page goes to
    // /signin once, and a second press while it runs does nothing.
    void signOutRemovesTheTokenOnce()
    {
        if (isSilentChild())
            QSKIP("child run");
        // The open session never touches the store, so a token is put there for the sign-out to
        // remove.
        awaitTask(testCredentialStore().set(QStringLiteral("tok")));
        openScope();
        SettingsModel model;
        QTRY_COMPARE(model.view().signOutLabel, QStringLiteral("Sign Out (demo@kelvora.example)"));
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        QSignalSpy moves(rootAppRouter(), &AppRouter::navigated);

        // The task starts running when it is called, not when it is awaited, so signingOut is set
        // by the next line.
        QCoro::Task<> first = model.signOut();
        QVERIFY(model.view().signingOut);
        QCoro::Task<> second = model.signOut();
        // Awaited first on purpose: the second press has to end by itself, whether or not the
        // first has finished.
        awaitTask(std::move(second));
        awaitTask(std::move(first));

        QCOMPARE(rootAppRouter()->location(), QStringLiteral("/signin"));
        // Two full sign-outs would have navigated twice.
        QCOMPARE(moves.count(), 1);
        // A toast appears when the token could not be removed, as the silent-store case shows;
        // here the removal worked.
        QCOMPARE(toasts.count(), 0);
        QCOMPARE(awaitTask(testCredentialStore().get()), std::nullopt);
        QVERIFY(!m_scope->get()->read(authControllerProvider).value().isAuthenticated());
        QCOMPARE(model.view().signOutLabel, QStringLiteral("Sign Out"));
    }

    void signOutWithAStoreThatFailsStillGoesToSignIn()
    {
        if (isSilentChild())
            QSKIP("child run");
        QProcessEnvironment env;
        env.insert(QStringLiteral("KV_SILENT_SECRETS_CHILD"), QStringLiteral("1"));
        const ChildRun run = runInPrivateBus(QStringLiteral("childSignOutWithSilentStore"), env);
        QVERIFY2(run.finished, run.output.constData());
        QVERIFY2(run.exitCode == 0, run.output.constData());
        // The exit code is 0 for a skipped test too, so the PASS line is what proves that the
        // child ran its body.
        QVERIFY2(run.output.contains("PASS   : TestSettingsActions::childSignOutWithSilentStore()"),
                 run.output.constData());
    }

    void childSignOutWithSilentStore()
    {
        if (!isSilentChild())
            QSKIP("runs only as the child of signOutWithAStoreThatFailsStillGoesToSignIn");
        SilentSecretService service;
        QVERIFY(service.start());
        // The 300 ms limit turns the service's silence into a failed removal soon enough for the
        // test to wait for it.
        openScope(testCredentialStore(300ms));
        SettingsModel model;
        // Waits until the model shows the open session, so that there is one to close.
        QTRY_VERIFY(model.view().signOutLabel.startsWith(QStringLiteral("Sign Out (")));
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);

        awaitTask(model.signOut());

        QVERIFY(!service.calls().isEmpty()); // the store was asked, and stayed silent
        QCOMPARE(rootAppRouter()->location(), QStringLiteral("/signin"));
        QCOMPARE(toasts.count(), 1);
        // The token may still be in the keyring after the failed removal, so the message has to
        // warn that the next start could restore the session.
        QVERIFY2(toasts.at(0).at(0).toString().contains(QStringLiteral("next start may sign you in again")),
                 qPrintable(toasts.at(0).at(0).toString()));
        // The failed removal does not hold the session open: it closes and the page moves on all
        // the same.
        QVERIFY(!m_scope->get()->read(authControllerProvider).value().isAuthenticated());
    }
};

QTEST_GUILESS_MAIN(TestSettingsActions)
#include "tst_settings_actions.moc"
