#include "app/first_frame_gate.h"

#include <QCoro/QCoroSignal>
#include <QQuickWindow>
#include <QTimer>

FirstFrameGate &FirstFrameGate::instance()
{
    static FirstFrameGate gate;
    return gate;
}

void FirstFrameGate::close()
{
    m_open = false;
}

void FirstFrameGate::openAfterFirstFrame(QQuickWindow *window, std::chrono::milliseconds latest)
{
    if (m_open)
        return;
    // frameSwapped comes from the render thread; opening is queued to this one.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameGate::open,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(latest, this, &FirstFrameGate::open);
}

void FirstFrameGate::open()
{
    if (m_open)
        return;
    m_open = true;
    Q_EMIT opened();
}

QCoro::Task<void> FirstFrameGate::passed()
{
    if (!m_open)
        co_await qCoro(this, &FirstFrameGate::opened);
}
