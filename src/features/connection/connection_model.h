#pragma once

#include "features/common/screen_model.h"
#include "features/connection/connection_view.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The connection bar over the hub pages and the rail's status card: made
// where they are shown, it reads the summary feed's health, the system's
// network state and the hub's summary, and counts the ages and the wait
// down once a second while the bar is up.
class ConnectionModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(connection::ConnectionView view READ view NOTIFY viewChanged)

public:
    explicit ConnectionModel(QObject *parent = nullptr);

    connection::ConnectionView view() const { return m_view; }

    // Fetches the hub's summary and oracle again now.
    Q_INVOKABLE void retryNow();

signals:
    void viewChanged();

private:
    void rebuild();
    void publish(connection::ConnectionView next);

    connection::ConnectionInputs m_inputs;
    connection::ConnectionView m_view;
    QTimer m_tick;
};
