#include "core/state/ref.h"
#include "core/state/scope.h"

#include <QTimer>

#include <coroutine>

namespace {

// Resumes from the event loop after the timer fires, never inside its
// emission. Awaiting the signal through QCoro would bind its private-signal
// argument, which a queued call passes as null: undefined behaviour.
struct QueuedTimeout
{
    QTimer *timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Single-shot: a restarted timer cannot resume the coroutine twice.
        QObject::connect(timer, &QTimer::timeout, timer, [waiting] { waiting.resume(); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

} // namespace

Scope &Ref::requireScope() const
{
    if (!isCurrent())
        throw CellDisposedError();
    return *m_run->scope;
}

cell_detail::NodeBase &Ref::self() const
{
    requireScope();
    return *m_run->node;
}

void Ref::onDispose(std::function<void()> callback) const
{
    if (!callback)
        return;
    if (!isCurrent()) {
        callback();
        return;
    }
    m_run->disposers.emplace_back(m_run->nextDisposerId++, std::move(callback));
}

QCoro::Task<bool> Ref::pause(std::chrono::milliseconds duration) const
{
    // Only the copy below is used after the first suspension.
    std::shared_ptr<cell_detail::Computation> run = m_run;
    if (!run || !run->isCurrent())
        co_return false;

    QTimer timer;
    timer.setSingleShot(true);
    QPointer<QTimer> guard(&timer);
    const std::uint64_t id = run->nextDisposerId++;
    run->disposers.emplace_back(id, [guard] {
        if (guard)
            guard->start(0);
    });
    timer.start(duration);
    co_await QueuedTimeout{&timer};

    if (!run->isCurrent())
        co_return false;
    std::erase_if(run->disposers, [id](const auto &entry) { return entry.first == id; });
    co_return true;
}
