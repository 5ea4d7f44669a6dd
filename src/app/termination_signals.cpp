#include "app/termination_signals.h"

#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "core/storage/preferences_store.h"

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {

#if defined(Q_OS_UNIX)

// The self-pipe: a signal handler may only do async-signal-safe work, so it
// writes one byte and the event loop does the rest.
int s_signalFds[2] = {-1, -1};

void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_signalFds[0], &byte, 1);
    errno = savedErrno;
}

void watchSignals(QCoreApplication &app)
{
    if (s_signalFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalFds) != 0) {
            qCWarning(lcUi, "termination signals: no socket pair; SIGTERM and SIGINT end the program at once");
            return;
        }
        for (const int fd : s_signalFds) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        auto *notifier = new QSocketNotifier(s_signalFds[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char bytes[16];
            while (::read(s_signalFds[1], bytes, sizeof bytes) > 0) { }
            QCoreApplication::quit();
        });
    }

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: should quitting hang, the next signal ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

#elif defined(Q_OS_WIN)

// Runs on a thread of its own. For a close, log-off or shut-down Windows
// ends the process once this returns, so it waits (within the few seconds
// allowed) for the event loop to have quit and written the preferences.
HANDLE s_quitDone = nullptr;

BOOL WINAPI onConsoleControl(DWORD type)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                              Qt::QueuedConnection);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(s_quitDone, 4000);
    return TRUE;
}

void watchSignals(QCoreApplication &app)
{
    if (s_quitDone)
        return;
    s_quitDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { ::SetEvent(s_quitDone); });
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

#else

void watchSignals(QCoreApplication &) { }

#endif

} // namespace

void installQuitOnTerminationSignals(QCoreApplication &app)
{
    static QPointer<QCoreApplication> connectedTo;
    if (connectedTo != &app) {
        connectedTo = &app;
        // Also how Qt ends a Windows session: it emits aboutToQuit on
        // WM_ENDSESSION, just before the process is ended.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &PreferencesStore::flushInstance);
#if QT_CONFIG(sessionmanager)
        // A desktop session asks to save before it may end the process.
        if (auto *gui = qobject_cast<QGuiApplication *>(&app)) {
            QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                             [](QSessionManager &) { PreferencesStore::flushInstance(); });
        }
#endif
    }
    watchSignals(app);
}
