#pragma once

#include "core/state/async_value.h"
#include "core/state/detail/cell_node.h"

#include <memory>

// A polling cell's outlet: each send() makes the cell's value data(value).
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

    bool isCurrent() const { return m_run && m_run->isCurrent(); }

private:
    std::shared_ptr<cell_detail::Computation> m_run;
};
