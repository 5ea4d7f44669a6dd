#pragma once

#include "core/state/async_value.h"
#include "core/state/detail/cell_node.h"

#include <exception>
#include <memory>

// A polling cell's outlet: each send() makes the cell's value data(value),
// each fail() its error with the last value kept.
// (Named send, not emit: `emit` is a Qt macro.)
template<class T>
class Emitter
{
public:
    Emitter() = default;
    explicit Emitter(std::shared_ptr<cell_detail::Computation> run) : m_run(std::move(run)) { }

    // Publishes the value while the run is current. False when the cell has
    // stopped listening (rebuilt, disposed, scope gone): end the loop then.
    bool send(T value) const
    {
        if (!isCurrent())
            return false;
        static_cast<cell_detail::ValueNode<AsyncValue<T>> *>(m_run->node)
            ->publish(AsyncValue<T>::data(std::move(value)));
        return isCurrent();
    }

    // Publishes the failure, keeping the last value beside it, while the loop
    // goes on (to try again). False when the cell has stopped listening.
    bool fail(std::exception_ptr error) const
    {
        if (!isCurrent())
            return false;
        auto *node = static_cast<cell_detail::ValueNode<AsyncValue<T>> *>(m_run->node);
        AsyncValue<T> failed = AsyncValue<T>::error(std::move(error));
        if (const auto *previous = node->valueIfAny())
            failed = failed.copyWithPrevious(*previous);
        node->publish(std::move(failed));
        return isCurrent();
    }

    bool isCurrent() const { return m_run && m_run->isCurrent(); }

private:
    std::shared_ptr<cell_detail::Computation> m_run;
};
