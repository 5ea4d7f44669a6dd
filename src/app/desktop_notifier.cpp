#include "app/desktop_notifier.h"

#include "core/logging/log_categories.h"

#include "build_settings.h"

#include <QtGlobal>
#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#endif

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) { }

void DesktopNotifier::show(const desktop_notices::Notice &notice)
{
#ifdef Q_OS_LINUX
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString appId = QString::fromLatin1(build_settings::appId);
    // The hint ties the notice to the desktop entry (name and icon there).
    const QVariantMap hints{{QStringLiteral("desktop-entry"), appId}};
    // Bodies may carry markup on some servers; ours are plain words and ids,
    // and the hub id is escaped all the same.
    call << QStringLiteral("Kelvora Desktop") << quint32(0) << appId << notice.title
         << notice.body.toHtmlEscaped() << QStringList() << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (done->isError() && !m_toldUnavailable) {
            m_toldUnavailable = true;
            qCWarning(lcUi, "desktop notifications: not shown (%s)", qPrintable(done->error().message()));
        }
    });
#else
    emit trayMessageWanted(notice.title, notice.body);
#endif
}
