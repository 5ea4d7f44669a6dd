#pragma once

#include "core/state/async_value.h"
#include "core/state/controller_base.h"
#include "core/state/detail/cell_node.h"

#include <QCoro/QCoroTask>

#include <utility>

// Base of an async controller cell's object: its value is AsyncValue<T>,
// first built by build() (loading until it completes, then data or error),
// and later set by operations with setState().
//
// build() runs again on every rebuild of the cell (a new object each time);
// if the cell is rebuilt while build() waits, its result is discarded.
// setState(loading/error) keeps the previous data, so valueOrNull() still
// answers with the last data during an operation or after it failed.
template<class T>
class AsyncController : public ControllerBase
{
public:
    using Value = T;

    const AsyncValue<T> &state() const { return m_state; }

protected:
    explicit AsyncController(QObject *parent = nullptr) : ControllerBase(parent) { }

    virtual QCoro::Task<T> build() = 0;

    void setState(AsyncValue<T> next)
    {
        m_state = next.copyWithPrevious(m_state);
        if (m_node && isCurrent()) {
            const auto keep = keepAlive();
            m_node->publish(m_state);
        }
    }

private:
    friend struct cell_detail::ControllerAccess;

    AsyncValue<T> m_state;
    cell_detail::ValueNode<AsyncValue<T>> *m_node = nullptr;
};

#include "core/state/scope.h"
