/*
 * Drives the settings page as a user would, by mouse and keyboard, and checks both what is drawn
 * and what reaches the app's state. One backend, started before the first test, serves the whole
 * run, while openSettings makes a new harness for a test and cleanup drops it. Tests look items up
 * by name and read a missing item as a part that is closed or hidden. Because pages, sheets and
 * dialogs animate, a test usually waits for the expected item and lets the window settle before it
 * clicks or takes a screenshot.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "support/zip_reader.h"
#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/diagnostics_bundle.h"
#include "app/providers/diagnostics_providers.h"
#include "app/toast_center.h"
#include "core/logging/log_book.h"
#include "core/logging/log_categories.h"
#include "app/providers/dashboard_providers.h"
#include "app/settings_state.h"
#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "dev_backend.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"

#include <memory>

namespace {
// The backend, the harness and the stored sign-in are given this same key, so it must stay one
// constant; the export test also searches the archive for it.
const QString kAppKey = QStringLiteral("settings-ui-app-key");
// Serves only as text that must be absent from the exported archive. If it stopped matching the
// demo account's password, that search would still pass but prove nothing.
const QString kPassword = QStringLiteral("kelvora-demo");
// Tall enough that both cards open still fit above the fold.
const QSize kTall(1280, 1640);
// For the tests that leave both cards closed and so need less height.
const QSize kWindow(1280, 820);
} // namespace

// The settings screen in the real root view, signed in through the real
// session restore against the local backend on loopback.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    // Null between tests: openSettings fills it and cleanup empties it, so the helpers below may
    // run only after openSettings.
    std::unique_ptr<QmlHarness> m_ui;

    AppRouter *router() { return rootAppRouter(); }
    // Looks the item up afresh on every call, which lets the QTRY checks see items come and go.
    // Sheets and dialogs drop their items on closing, so don't keep the pointer across a close.
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QString text(const QString &name) const { return QmlHarness::textOf(item(name)); }
    // Reads the state behind the page rather than its labels, so a test can tell a stored choice
    // from one that is merely drawn. The result is a copy, which lets advancedMode keep one as a
    // snapshot.
    SettingsState stored() { return m_ui->scope().read(settingsProvider); }

    // The root view on /settings, signed in as the demo account, once the
    // first summary (and its latency) has arrived.
    bool openSettings(QSize size)
    {
        // The order matters: the harness comes first, then the sign-in is stored and the route
        // set, and the root view loads last, so that it starts with a session to restore and
        // /settings as its location.
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_backend->baseUrl().toString(), kAppKey});
        if (!storeSignIn(*m_backend, kAppKey))
            return false;
        router()->go(QStringLiteral("/settings"));
        if (!m_ui->loadRoot(size))
            return false;
        // The " ms" suffix marks a latency that has arrived; the screen item alone would appear
        // before the figure does.
        return QTest::qWaitFor([this] { return item("settingsScreen") && text("latencyValue").endsWith(" ms"); },
                               15000);
    }

    // Clicking lands only once the page transition (or a popup's) has ended.
    void settle() { QVERIFY(m_ui->waitSettled()); }

    // Holds the mouse on the gear until the dialog it brings shows `title`.
    bool longPressGear(const QString &title)
    {
        QQuickItem *gear = item("gearBadge");
        if (!gear)
            return false;
        // Mouse events take window coordinates, so the gear's local centre is mapped to the scene
        // first. A 40 by 40 gear at (100, 20) would be pressed at (120, 40).
        const QPoint centre = gear->mapToScene(QPointF(gear->width() / 2, gear->height() / 2)).toPoint();
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, centre);
        // The wait runs the event loop with the button still down, which is what lets the hold
        // time elapse. The release below happens on a timeout too, so no button stays pressed for
        // later steps.
        const bool shown = QTest::qWaitFor([&] { return text("dialogTitle") == title; }, 5000);
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, centre);
        return shown;
    }

    // The file chooser's dialog, once the page made it.
    QObject *fileDialog() const
    {
        // The dialog is matched by its class name as a string, so no private Qt header is needed.
        // Null means it has not been made yet, and the export test polls until it has.
        for (QObject *object : m_ui->window()->findChildren<QObject *>())
            if (object->inherits("QQuickFileDialog"))
                return object;
        return nullptr;
    }

    // Call it on a settled dialog, or the click may miss a button that is still moving.
    void closeDialog()
    {
        m_ui->click(item("dialogOk"));
        QTRY_VERIFY(!item("dialogOk"));
        settle(); // the veil takes clicks until it has faded
    }

private slots:
    void initTestCase()
    {
        // The tests write and delete a stored sign-in, which must not touch the user's own
        // keyring. A skip here skips every test of the class; only whether the variable is
        // non-empty counts, not its value.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        m_backend = startUiBackend({.appKey = kAppKey});
        QVERIFY(m_backend);
    }

    void cleanupTestCase() { m_backend.reset(); }

    // QtTest runs this after a failed test as well, so a sign-in never leaks into the next one.
    // The UI goes first, so that no running session loses its credential underneath it.
    void cleanup()
    {
        m_ui.reset();
        forgetSignIn();
    }

    // Both cards open, polling and autonomy changed through their sheets
    // (the second by keyboard), then sign-out: /signin and no token left.
    void changeAndSignOut()
    {
        QVERIFY(openSettings(kTall));
        QCOMPARE(text("settingsTitle"), QString("Settings & Diagnostics"));
        QCOMPARE(text("versionValue"), QString("1.0.1"));
        QCOMPARE(text("pollingValue"), QString("3 seconds"));
        // The class follows a measured latency, which varies from run to run, so any of the three
        // labels is accepted.
        QVERIFY(QStringList({"Normal latency", "Elevated latency", "High latency"}).contains(text("latencyClass")));
        QCOMPARE(text("signOutButton"), QString("Sign Out (demo@kelvora.example)"));
        // A closed card has no items for its rows, so the missing pill shows that the card starts
        // closed.
        QVERIFY(!item("consentPill"));
        settle();
        m_ui->saveScreenshot("settings_collapsed");

        m_ui->click(item("aiCardHeader"));
        m_ui->click(item("networkCardHeader"));
        QTRY_COMPARE(text("consentPill"), QString("Granted"));
        QCOMPARE(text("autonomyPill"), QString("Confirm before action"));
        QTRY_VERIFY(item("endpointValue"));
        // The demo hub reports its relay, region and fallback order.
        QCOMPARE(text("endpointValue"), QString("relay.kelvora.example"));
        QCOMPARE(text("regionValue"), QString("eu-central-1"));
        QCOMPARE(text("fallbackValue"), QString("Enabled"));
        // The network card is open by now, so the row is missing because advanced mode is off, not
        // because the card is closed.
        QVERIFY(!item("rawPayloadRow"));
        settle();
        m_ui->saveScreenshot("settings_expanded");

        m_ui->click(item("pollingRow"));
        QTRY_VERIFY(item("pollingOption_3"));
        QVERIFY(m_ui->showsText("Higher frequency may increase power usage."));
        settle();
        m_ui->saveScreenshot("settings_polling_sheet");
        // The number in an option's name is its position, not its seconds: option 2 stores 5
        // seconds.
        m_ui->click(item("pollingOption_2"));
        QTRY_COMPARE(text("pollingValue"), QString("5 seconds"));
        QTRY_VERIFY(!item("pollingOption_2"));
        QCOMPARE(stored().pollingSeconds, 5);

        // Escape closes a sheet without a choice.
        settle();
        m_ui->click(item("pollingRow"));
        QTRY_VERIFY(item("pollingOption_0"));
        settle();
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!item("pollingOption_0"));
        // Still 5 from the choice above, so opening the sheet and leaving it wrote nothing.
        QCOMPARE(stored().pollingSeconds, 5);
        settle();

        // The sheet starts on the present level; Down, Enter picks the next.
        m_ui->click(item("autonomyRow"));
        QTRY_VERIFY(item("autonomyOption_2"));
        settle();
        m_ui->saveScreenshot("settings_autonomy_sheet");
        m_ui->pressKey(Qt::Key_Down);
        m_ui->pressKey(Qt::Key_Return);
        QTRY_COMPARE(text("autonomyPill"), QString("Fully autonomous"));
        QCOMPARE(stored().autonomyLevel, AutonomyLevel::FullyAutonomous);

        QTRY_VERIFY(!item("autonomyOption_2"));
        settle();

        // The desktop's two switches: notifications on, the tray off at first.
        QVERIFY(item("notificationsSwitch")->property("checked").toBool());
        QVERIFY(!item("keepInTraySwitch")->property("checked").toBool());
        m_ui->click(item("notificationsSwitch"));
        m_ui->click(item("keepInTraySwitch"));
        QTRY_VERIFY(!stored().notifications);
        QVERIFY(stored().keepInTray);
        // The switch is read again after the state has changed, to show that the drawn position
        // agrees with the stored value.
        QTRY_VERIFY(item("keepInTraySwitch")->property("checked").toBool());

        m_ui->click(item("signOutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/signin"), 10000);
        // Asks the credential store itself instead of the app's session state, so a token left
        // behind after the move to /signin would be caught.
        QCOMPARE(awaitTask(testCredentialStore().get()), std::nullopt);
    }

    // A long press on the gear shows the two diagnostic rows; their
    // switches say they are placeholders and keep showing on / off.
    void advancedMode()
    {
        QVERIFY(openSettings(kTall));
        m_ui->click(item("networkCardHeader"));
        QTRY_VERIFY(item("endpointValue"));
        settle();
        QVERIFY(longPressGear("Advanced Mode Enabled"));
        QCOMPARE(text("dialogMessage"), QString("Advanced diagnostics unlocked."));
        settle();
        m_ui->saveScreenshot("settings_advanced_dialog");
        closeDialog();
        QTRY_VERIFY(item("rawPayloadRow"));
        QVERIFY(item("simulateLatencySwitch"));
        settle();
        m_ui->saveScreenshot("settings_advanced_on");

        // The latest summary as the server sent it, selectable, and copied whole.
        m_ui->click(item("rawPayloadRow"));
        QTRY_VERIFY(item("rawPayloadText"));
        // Kept as the exact text, because the clipboard must later match it character for
        // character, not just as equal JSON.
        const QString payload = text("rawPayloadText");
        const QJsonObject shown = QJsonDocument::fromJson(payload.toUtf8()).object();
        QCOMPARE(shown.value("device_id").toString(), QString("KV-HUB-0001"));
        QVERIFY(shown.contains("traces"));
        QCOMPARE(item("rawPayloadText")->property("readOnly").toBool(), true);
        settle();
        m_ui->saveScreenshot("settings_raw_payload");
        m_ui->click(item("rawPayloadCopy"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), payload);
        m_ui->click(item("rawPayloadClose"));
        // The veil takes clicks until the dialog has faded out.
        QObject *dialog = m_ui->window()->findChild<QObject *>("rawPayloadDialog");
        QVERIFY(dialog);
        // This dialog object outlives its closing, so its visible flag is polled instead of
        // waiting for it to disappear.
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // Taken before the click, so the comparison below covers the whole settings state and not
        // just the one switch.
        const SettingsState before = stored();
        m_ui->click(item("simulateLatencySwitch"));
        QTRY_COMPARE(text("dialogTitle"), QString("Advanced Diagnostic"));
        QCOMPARE(text("dialogMessage"), QString("Latency simulation is a UI placeholder."));
        QCOMPARE(item("simulateLatencySwitch")->property("checked").toBool(), false);
        QVERIFY(stored() == before);
        settle();
        closeDialog();

        // The same gesture toggles: the first hold turned the mode on, this one turns it off and
        // the rows go.
        QVERIFY(longPressGear("Advanced Mode Disabled"));
        QCOMPARE(text("dialogMessage"), QString("Advanced diagnostics are now hidden."));
        settle();
        closeDialog();
        QTRY_VERIFY(!item("rawPayloadRow"));
    }

    // Export through the real row and file chooser after both feeds ran;
    // the archive is unpacked and every file searched for the token, the
    // app key, the password and the address.
    void exportHoldsNoSecrets()
    {
        LogBook book{QString()};
        // Installed before the page opens, so that lines logged from sign-in onwards are captured
        // too.
        book.install();
        QVERIFY(openSettings(kWindow));
        const AsyncValue<AuthSessionState> session = m_ui->scope().read(authControllerProvider);
        QVERIFY(session.valuePtr() && session.valuePtr()->token);
        const QString token = *session.valuePtr()->token;
        // Visiting rewards makes the oracle payload arrive; the summary came with the settings
        // page. Both are needed for the archive to hold summary.json and oracle.json.
        router()->go(QStringLiteral("/rewards"));
        QTRY_VERIFY_WITH_TIMEOUT(m_ui->scope().read(receivedPayloadsProvider)->oracle.has_value(), 15000);
        router()->go(QStringLiteral("/settings"));
        QTRY_VERIFY_WITH_TIMEOUT(item("exportLogsRow"), 10000);
        QTRY_VERIFY(!text("latencySpread").isEmpty());
        QVERIFY2(text("latencySpread").contains(QRegularExpression("^p50 \\d+ ms · p95 \\d+ ms$")),
                 qPrintable(text("latencySpread")));
        // Plants the live token and the address in the log on purpose, so the redaction has
        // something to remove. In log.txt the token becomes [redacted] and the address keeps only
        // its first letter and domain.
        qCWarning(lcSession).noquote() << "a careless line:" << token << "demo@kelvora.example";

        // The chooser starts in the documents folder, or at home without one.
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Declared after the directory and the saved value, so it runs before either is destroyed
        // and HOME never points at a removed folder.
        const auto restoreHome = qScopeGuard([&realHome] { qputenv("HOME", realHome); });
        // Must exist before the click, since a spy records only signals sent after it was made.
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        settle();
        m_ui->click(item("exportLogsRow"));
        QObject *chooser = nullptr;
        QTRY_VERIFY((chooser = fileDialog()));
        QTRY_VERIFY(chooser->property("visible").toBool());
        // Accepting without picking anything takes the folder and file name that the page
        // proposed. The call goes by name because the dialog is known here only as a QObject.
        QVERIFY(QMetaObject::invokeMethod(chooser, "accept"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, 10000);
        const QStringList written = QDir(home.path()).entryList({"kelvora-diagnostics-*.zip"});
        QCOMPARE(written.size(), 1);
        const QString path = QDir(home.path()).filePath(written.first());
        QCOMPARE(toasts.at(0).at(0).toString(), "Diagnostics saved to " + QDir::toNativeSeparators(path));
        book.uninstall();

        const std::optional<QList<diagnostics::BundleFile>> files = diagnostics::readZip(path);
        QVERIFY(files);
        QMap<QString, QByteArray> byName;
        for (const diagnostics::BundleFile &file : *files) {
            byName.insert(file.name, file.bytes);
            for (const QString &secret : {token, kAppKey, kPassword, QStringLiteral("demo@kelvora.example")})
                QVERIFY2(!file.bytes.contains(secret.toUtf8()), qPrintable(file.name + " holds " + secret));
        }
        // An empty archive would pass the search above, so the expected files are required by name
        // as well.
        for (const char *name :
             {"about.txt", "settings.json", "requests.txt", "log.txt", "summary.json", "oracle.json"})
            QVERIFY2(byName.contains(name), name);
        QVERIFY(byName["requests.txt"].contains("/summary 200 "));
        QVERIFY(byName["log.txt"].contains("a careless line: [redacted] d***@kelvora.example"));
        QVERIFY(QJsonDocument::fromJson(byName["summary.json"]).object().contains("received"));
    }

    // An empty message marks the terms row, whose dialog has its own title item; dialogs()
    // branches on that.
    void dialogs_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("support") << "supportLink" << "Support"
                                 << "Support link is a UI placeholder.\n\nNext: open email/chat support or in-app "
                                    "ticket.";
        QTest::newRow("privacy") << "privacyLink" << "Privacy Policy"
                                 << "Privacy Policy modal will be added here (UI placeholder).";
        QTest::newRow("terms") << "termsLink" << "Terms of Service" << "";
    }
    void dialogs()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QVERIFY(openSettings(kTall));
        settle();
        m_ui->click(item(link));
        if (message.isEmpty()) {
            QTRY_COMPARE(text("termsTitle"), title);
        } else {
            QTRY_COMPARE(text("dialogTitle"), title);
            QCOMPARE(text("dialogMessage"), message);
        }
        settle();
        m_ui->saveScreenshot("settings_dialog_" + QString(QTest::currentDataTag()));
        m_ui->pressKey(Qt::Key_Escape);
        // Only one of the two items was open, but checking both lets one line serve either branch.
        QTRY_VERIFY(!item("dialogMessage") && !item("termsTitle"));
    }

    // Ctrl+, opens settings from another console page.
    void shortcutFromHome()
    {
        QVERIFY(openSettings(kWindow));
        router()->go(QStringLiteral("/home"));
        // The old page must be gone first, or the last check could be met by it instead of by the
        // page the shortcut opens.
        QTRY_VERIFY(!item("settingsScreen"));
        settle();
        m_ui->pressKey(Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(router()->location(), QString("/settings"));
        QTRY_VERIFY(item("settingsScreen"));
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
