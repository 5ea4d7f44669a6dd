#pragma once

#include "core/state/controller_base.h"
#include "core/state/detail/cell_node.h"

#include <utility>

// Base of a controller cell's object: state of type S plus operations.
//
//   class CounterController : public Controller<int> {
//   public:
//       CounterController() : Controller<int>(0) {}
//       void increment() { setState(state() + 1); }
//   };
//   const ControllerProvider<CounterController> counterProvider =
//       controllerProvider<CounterController>();
//
// Watchers of the cell see state(); setState() notifies them when the new
// state differs (for types with ==). A controller whose constructor takes a
// Ref gets its cell's Ref; ref() gives it later too.
template<class S>
class Controller : public ControllerBase
{
public:
    using State = S;

    const S &state() const { return m_state; }

protected:
    explicit Controller(S initial, QObject *parent = nullptr)
        : ControllerBase(parent), m_state(std::move(initial))
    {
    }

    void setState(S next)
    {
        m_state = std::move(next);
        if (m_node && isCurrent()) {
            const auto keep = keepAlive();
            m_node->publish(m_state);
        }
    }

private:
    friend struct cell_detail::ControllerAccess;

    S m_state;
    cell_detail::ValueNode<S> *m_node = nullptr;
};

#include "core/state/scope.h"
