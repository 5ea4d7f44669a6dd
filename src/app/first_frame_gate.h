#pragma once

#include <QObject>

#include <chrono>
#include <coroutine>
#include <vector>

class QQuickWindow;

// Start-up work the first frame need not wait for (the credential store's
// libraries, say) waits here until the window has drawn once. Open unless
// the program closes it, so tests and tools never wait on it.
class FirstFrameGate : public QObject
{
    Q_OBJECT
public:
    static FirstFrameGate &instance();

    // Before the window is made: work started while it loads then waits.
    void close();
    // Opens once `window` has shown its first frame, or after `latest` if it
    // never draws (a start hidden or minimised); lets the waiting work go,
    // told so, if the program ends first.
    void openAfterFirstFrame(QQuickWindow *window, std::chrono::milliseconds latest);
    void open();
    // The program is ending before its first frame: every waiter resumes at
    // once, hearing false, so none is left suspended (and leaked) at exit.
    void abandon();
    bool isOpen() const { return m_state == State::Open; }

    struct Passage
    {
        FirstFrameGate *gate;
        bool await_ready() const noexcept { return gate->m_state != State::Closed; }
        void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiters.push_back(waiter); }
        // True when the window has drawn; false when the program is ending.
        bool await_resume() const noexcept { return gate->m_state == State::Open; }
    };
    // `co_await gate.passed()`: resumes on this thread, from open() or abandon().
    Passage passed() { return Passage{this}; }

private:
    enum class State { Open, Closed, Abandoned };
    FirstFrameGate() = default;
    void settle(State state);

    State m_state = State::Open;
    std::vector<std::coroutine_handle<>> m_waiters;
};
