#pragma once

#include <QObject>
#include <QCoro/QCoroTask>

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
    // never draws (a start hidden or minimised).
    void openAfterFirstFrame(QQuickWindow *window, std::chrono::milliseconds latest);
    void open();
    bool isOpen() const { return m_open; }

    QCoro::Task<void> passed();

Q_SIGNALS:
    void opened();

private:
    FirstFrameGate() = default;
    bool m_open = true;
};
