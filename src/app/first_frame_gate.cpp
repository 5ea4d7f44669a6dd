#include "app/first_frame_gate.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

FirstFrameGate &FirstFrameGate::instance()
{
    static FirstFrameGate gate;
    return gate;
}

void FirstFrameGate::close()
{
    m_state = State::Closed;
}

void FirstFrameGate::openAfterFirstFrame(QQuickWindow *window, std::chrono::milliseconds latest)
{
    if (m_state != State::Closed)
        return;
    // frameSwapped comes from the render thread; opening is queued to this one.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameGate::open,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(latest, this, &FirstFrameGate::open);
    // A quit (SIGTERM right after the first frame) can come before the queued
    // opening: after the event loop nothing queued would run.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FirstFrameGate::abandon, Qt::SingleShotConnection);
}

void FirstFrameGate::open()
{
    if (m_state == State::Closed)
        settle(State::Open);
}

void FirstFrameGate::abandon()
{
    if (m_state == State::Closed)
        settle(State::Abandoned);
}

void FirstFrameGate::settle(State state)
{
    m_state = state;
    // A resumed waiter may wait again or close the gate; take the list first.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}
