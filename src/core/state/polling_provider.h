#pragma once

#include "core/state/async_value.h"
#include "core/state/emitter.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// A polling cell: an async loop `QCoro::Task<void> loop(Ref ref, Emitter<T> out)`
// that sends values; the cell's value is AsyncValue<T>: loading until the
// first send (keeping the previous data as a refresh or a reload), then
// data; a loop that throws leaves the error (with the last data).
//
// Each build starts a new loop; the old one is told to stop (its Ref and
// Emitter stop being current, its onDispose callbacks run, ref.pause()
// wakes up) but cannot be cancelled while it waits: after every co_await it
// must check ref.isCurrent() (or the flag its onDispose sets) and end.
// Single-flight is the loop's shape: fetch, send, pause, repeat.
template<class T>
class PollingProvider : public Provider<AsyncValue<T>>
{
public:
    using Provider<AsyncValue<T>>::Provider;
};

namespace cell_detail {

template<class T>
class PollingNode final : public ValueNode<AsyncValue<T>>
{
public:
    using Loop = std::function<QCoro::Task<void>(Ref, Emitter<T>)>;

    PollingNode(Scope &scope, std::shared_ptr<const DefinitionBase> identity,
                std::shared_ptr<const Loop> loop)
        : ValueNode<AsyncValue<T>>(scope, std::move(identity)), m_loop(std::move(loop))
    {
    }

protected:
    void build(const std::shared_ptr<Computation> &run, bool refresh) override
    {
        AsyncValue<T> start;
        if (const auto *previous = this->valueIfAny())
            start = start.copyWithPrevious(*previous, refresh);
        this->publish(start);

        QCoro::Task<void> task;
        try {
            task = (*m_loop)(Ref(run), Emitter<T>(run));
        } catch (...) {
            fail(run, std::current_exception());
            return;
        }
        watchOver(std::move(task), run, m_loop);
    }

private:
    static void fail(const std::shared_ptr<Computation> &run, std::exception_ptr error)
    {
        Emitter<T>(run).fail(std::move(error));
    }

    // Holds the loop's function too: a coroutine lambda's captures live in
    // the function object, not in the coroutine frame.
    static QCoro::Task<void> watchOver(QCoro::Task<void> task, std::shared_ptr<Computation> run,
                                       std::shared_ptr<const Loop> keepLoop)
    {
        Q_UNUSED(keepLoop);
        std::exception_ptr failure;
        try {
            co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            fail(run, failure);
    }

    std::shared_ptr<const Loop> m_loop;
};

template<class T>
using PollingDefinition = NodeDefinition<PollingNode<T>, std::shared_ptr<const typename PollingNode<T>::Loop>>;

} // namespace cell_detail

template<class T, class F>
PollingProvider<T> pollingProvider(F loop, CellOptions options = {})
{
    using Loop = typename cell_detail::PollingNode<T>::Loop;
    return PollingProvider<T>(
        std::make_shared<cell_detail::PollingDefinition<T>>(options, std::make_shared<const Loop>(std::move(loop))));
}

#include "core/state/scope.h"
