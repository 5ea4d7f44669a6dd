// The console outside its window against a real session bus and a real HTTP
// peer: a notification service of the test's own receives what the owner is
// told (the hub back online, a change applied), nothing at start, nothing
// while notifications are off, nothing the active window already shows; the
// tray's tooltip follows the summary; a tray host on the bus makes the tray
// available.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/desktop_presence.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "app/settings_state.h"
#include "build_settings.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "test_scope.h"

#include <memory>

namespace {

// The desktop's notification service, as far as the console uses it.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString app, summary, body, desktopEntry;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        shown.append({app, summary, body, hints.value(QStringLiteral("desktop-entry")).toString()});
        return uint(shown.size());
    }
};

// A desktop's tray host, as far as the console asks for one.
class TrayWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    bool hostRegistered() const { return true; }
};

} // namespace

class TestDesktopPresence : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<RootScope> m_scope;
    QDateTime m_reportedAt;
    NotificationService m_service;

    int summaryFetches() const { return m_server->requestsEndingWith("/summary"); }
    // The hub reports (as of `at`), and the feed fetches that at once.
    bool hubReports(const QDateTime &at)
    {
        m_reportedAt = at;
        const int before = summaryFetches();
        (*m_scope)->invalidate(dashboardSummaryProvider);
        return QTest::qWaitFor([&] { return summaryFetches() > before; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (the suite runs in one of its own)");
        QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.Notifications"));
    }

    void init()
    {
        m_service.shown.clear();
        m_reportedAt = QDateTime::currentDateTimeUtc().addSecs(-20 * 60);
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &request) {
            if (!request.path.endsWith("/summary"))
                return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
            return ScriptedResponse::json(
                200, QJsonObject{{"device_id", "hub-1"},
                                 {"device_status", "active"},
                                 {"latest", QJsonObject{{"ts", m_reportedAt.toString(Qt::ISODate)},
                                                        {"payload", QJsonObject{{"export_w", 1500}}}}}});
        });
        m_scope = std::make_unique<RootScope>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        (*m_scope)->overrideWithFactory(authControllerProvider,
                                        [](Ref &) { return std::make_unique<FixedSession>(); });
        FeedPauses pauses;
        pauses.summaryPause = std::chrono::minutes(10);
        (*m_scope)->overrideWith(feedPausesProvider, pauses);
        auto session = (*m_scope)->watch(authControllerProvider, [] { });
        QTRY_VERIFY((*m_scope)->read(authControllerProvider).hasData());
        (*m_scope)->controller(selectedDeviceProvider)->setDevice("hub-1");
    }
    void cleanup()
    {
        m_scope.reset();
        m_server.reset();
        settleAfterTeardown();
    }

    void theOwnerIsToldOfChangesNotOfTheStart()
    {
        DesktopPresence presence(nullptr, nullptr);
        // Offline for twenty minutes when the console starts: the page says
        // so; that is no news to notify.
        QTRY_VERIFY_WITH_TIMEOUT(presence.trayTooltip().contains("Hub offline since"), 10000);
        presence.start();
        QVERIFY(presence.trayIcon().endsWith("tray_offline.png"));

        QVERIFY(hubReports(QDateTime::currentDateTimeUtc()));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.shown.size(), 1, 10000);
        QCOMPARE(m_service.shown[0].summary, QString("Hub back online"));
        QCOMPARE(m_service.shown[0].body, QString("Hub hub-1 is reporting again."));
        QCOMPARE(m_service.shown[0].app, QString("Kelvora Desktop"));
        QCOMPARE(m_service.shown[0].desktopEntry, QString::fromLatin1(build_settings::appId));
        QCOMPARE(presence.trayTooltip(), QString("Kelvora Desktop\nHub hub-1 · export +1500 W"));
        QVERIFY(presence.trayIcon().endsWith("tray_live.png"));

        // A change's fate, told once per outcome.
        (*m_scope)->set(commandOutcomeProvider, std::optional<CommandOutcome>(CommandOutcome{"hub-1", true, 1}));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.shown.size(), 2, 10000);
        QCOMPARE(m_service.shown[1].summary, QString("Change applied"));

        // Off: nothing; on again: the next one only.
        (*m_scope)->controller(settingsProvider)->setNotifications(false);
        (*m_scope)->set(commandOutcomeProvider, std::optional<CommandOutcome>(CommandOutcome{"hub-1", false, 2}));
        (*m_scope)->controller(settingsProvider)->setNotifications(true);
        (*m_scope)->set(commandOutcomeProvider, std::optional<CommandOutcome>(CommandOutcome{"hub-1", true, 3}));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.shown.size(), 3, 10000);
        QCOMPARE(m_service.shown[2].summary, QString("Change applied"));
    }

    // While the window is active on a page that already shows the news,
    // the owner is not told it again; on another page, or once the window
    // is not active, they are.
    void nothingWhileTheWindowShowsIt()
    {
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        AppRouter router(QStringLiteral("/home"));
        DesktopPresence presence(&window, &router);
        QTRY_VERIFY_WITH_TIMEOUT(presence.trayTooltip().contains("Hub offline since"), 10000);
        presence.start();

        // Home shows the hub back online: not told.
        QVERIFY(hubReports(QDateTime::currentDateTimeUtc()));
        QTRY_VERIFY_WITH_TIMEOUT(presence.trayTooltip().contains("export"), 10000);
        // Home does not show a change's fate: told. The notices arrive in
        // order, so the first one being this shows the one before was not sent.
        (*m_scope)->set(commandOutcomeProvider, std::optional<CommandOutcome>(CommandOutcome{"hub-1", true, 1}));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.shown.size(), 1, 10000);
        QCOMPARE(m_service.shown[0].summary, QString("Change applied"));

        router.go(QStringLiteral("/control"));
        (*m_scope)->set(commandOutcomeProvider, std::optional<CommandOutcome>(CommandOutcome{"hub-1", false, 2}));
        window.hide();
        (*m_scope)->set(commandOutcomeProvider, std::optional<CommandOutcome>(CommandOutcome{"hub-1", true, 3}));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.shown.size(), 2, 10000);
        QCOMPARE(m_service.shown[1].summary, QString("Change applied"));
    }

    // The tray icon's QML as the root window loads it: its picture and
    // tooltip are the presence's.
    void theTrayIconShowsThePresence()
    {
        DesktopPresence presence(nullptr, nullptr);
        presence.start();
        QTRY_VERIFY_WITH_TIMEOUT(presence.trayTooltip().contains("Hub offline since"), 10000);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Kelvora/app/TrayIcon.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> tray(component.createWithInitialProperties(
            {{QStringLiteral("presence"), QVariant::fromValue<QObject *>(&presence)}}));
        QVERIFY(tray);
        QCOMPARE(tray->property("tooltip").toString(), presence.trayTooltip());
        QQmlExpression picture(qmlContext(tray.get()), tray.get(), QStringLiteral("icon.source.toString()"));
        QCOMPARE(picture.evaluate().toString(), QString("qrc:/Kelvora/app/tray/tray_offline.png"));
        QVERIFY(hubReports(QDateTime::currentDateTimeUtc()));
        QTRY_COMPARE_WITH_TIMEOUT(tray->property("tooltip").toString(),
                                  QString("Kelvora Desktop\nHub hub-1 · export +1500 W"), 10000);
        QCOMPARE(picture.evaluate().toString(), QString("qrc:/Kelvora/app/tray/tray_live.png"));
        // The picture is one the program carries.
        QVERIFY(QFile::exists(QStringLiteral(":/Kelvora/app/tray/tray_live.png")));
    }

    void aTrayHostMakesTheTrayAvailable()
    {
        DesktopPresence presence(nullptr, nullptr);
        presence.start();
        QVERIFY(!presence.trayAvailable());
        QVERIFY(!presence.hidesOnClose());

        QDBusConnection bus = QDBusConnection::sessionBus();
        TrayWatcher watcher;
        QVERIFY(bus.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllProperties));
        QVERIFY(bus.registerService("org.kde.StatusNotifierWatcher"));
        auto unregister = qScopeGuard([&bus] {
            bus.unregisterService("org.kde.StatusNotifierWatcher");
            bus.unregisterObject("/StatusNotifierWatcher");
        });
        QVERIFY(DesktopPresence::desktopHasTray());

        // Closing hides the window only with the setting on and the icon shown.
        DesktopPresence withTray(nullptr, nullptr);
        withTray.start();
        QVERIFY(withTray.trayAvailable());
        (*m_scope)->controller(settingsProvider)->setKeepInTray(true);
        QVERIFY(!withTray.hidesOnClose());
        withTray.setTrayShown(true);
        QVERIFY(withTray.hidesOnClose());
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        (*m_scope)->controller(settingsProvider)->setKeepInTray(false);
        QVERIFY(!withTray.hidesOnClose());
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    }
};

QTEST_MAIN(TestDesktopPresence)
#include "tst_desktop_presence.moc"
