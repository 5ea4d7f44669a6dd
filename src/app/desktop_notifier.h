#pragma once

#include <QObject>
#include <QString>

#include "app/desktop_notices.h"

// Shows a notice on the desktop: through the freedesktop notification
// service on Linux (it needs no tray), else as the tray icon's message.
// Fire and forget: a desktop without a notification service shows nothing,
// and that is logged once.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    void show(const desktop_notices::Notice &notice);

signals:
    // Where the tray shows messages (Windows): the tray icon shows this.
    void trayMessageWanted(const QString &title, const QString &body);

private:
    bool m_toldUnavailable = false;
};
