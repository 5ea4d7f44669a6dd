#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include "app/app_env.h"
#include "app/app_providers.h"
#include "app/console_preload.h"
#include "app/desktop_presence.h"
#include "app/feed_waker.h"
#include "app/first_frame_gate.h"
#include "app/font_warmup.h"
#include "app/frame_probe.h"
#include "app/root_view.h"
#include "app/single_instance.h"
#include "app/window_placement.h"
#include "app/termination_signals.h"
#include "build_settings.h"
#include "core/logging/log_book.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifndef KELVORA_SHARED_CORE
Q_IMPORT_QML_PLUGIN(KelvoraPlugin)
#endif

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // A fixed threshold: by default glibc raises it once a large answer is
    // freed, and every later large buffer then stays in the heap for the
    // life of the process (the console runs for days).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    QGuiApplication app(argc, argv);
    const FontWarmup fonts;
    // These names fix the per-user app-data folder of the preferences file.
    QGuiApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QGuiApplication::setApplicationName(QStringLiteral("Kelvora Desktop"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(build_settings::appVersion));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(build_settings::appId));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installQuitOnTerminationSignals(app);

    // A second start raises the running console's window and ends here.
    SingleInstance instance(SingleInstance::defaultName());
    if (instance.handedToRunningInstance())
        return 0;

    // Kept for support: the latest lines in memory and in a few small files.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    LogBook logBook(dataFolder.isEmpty() ? QString() : QDir(dataFolder).filePath(QStringLiteral("logs")));
    logBook.install();

    Scope rootScope;
    rootScope.overrideWith(appEnvProvider, AppEnv::fromBuildSettings());
    Scope::setRoot(&rootScope);

    // The pages' script is bindings and small handlers: compiling it to
    // machine code as it runs costs more start time and memory than it wins.
    if (!qEnvironmentVariableIsSet("QV4_FORCE_INTERPRETER"))
        qputenv("QV4_FORCE_INTERPRETER", "1");
    QQmlApplicationEngine engine;
    FirstFrameGate::instance().close();
    ConsolePreload preload(engine, *rootAppRouter());
    if (!loadRootView(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    FirstFrameGate::instance().openAfterFirstFrame(window, std::chrono::seconds(2));
    instance.raiseOnRequest(window);
    if (window) {
        // The preferences are in memory by now: the window is placed before
        // its first frame.
        auto *placement = new WindowPlacementKeeper(window);
        placement->restoreAndKeep();
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] { noteToProbe("raised"); });
    installFrameProbeIfAsked(engine);
    FeedWaker waker(rootScope);
    DesktopPresence presence(window, rootAppRouter());
    waker.listenToNetworkOnceFeedsFail();
    // After the first frame: the tray and the desktop's notification
    // service are no part of starting.
    QTimer::singleShot(std::chrono::seconds(1), &waker, [&presence, window] {
        presence.start();
        if (window)
            window->setProperty("presence", QVariant::fromValue(&presence));
    });
    return app.exec();
}
