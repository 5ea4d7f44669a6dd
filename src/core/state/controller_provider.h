#pragma once

#include "core/state/controller.h"
#include "core/state/detail/controller_access.h"
#include "core/state/provider.h"

#include <memory>
#include <type_traits>

// A controller cell: holds an object of class C (a Controller<S>); watchers
// see its state S, and code reaches the object with scope.controller(cell)
// or ref.controller(cell) to call its operations. A rebuild replaces the
// object with a new one.
template<class C>
class ControllerProvider : public Provider<typename C::State>
{
public:
    using Controller = C;
    using Provider<typename C::State>::Provider;
};

namespace cell_detail {

template<class C>
class ControllerNode final : public ValueNode<typename C::State>
{
public:
    using Factory = ControllerFactory<C>;

    ControllerNode(Scope &scope, std::shared_ptr<const DefinitionBase> identity, Factory make)
        : ValueNode<typename C::State>(scope, std::move(identity)), m_slot(std::move(make))
    {
    }
    ~ControllerNode() override { runEnded(); }

    C &controller() const { return m_slot.controller(); }

protected:
    void build(const std::shared_ptr<Computation> &run, bool) override
    {
        Ref ref(run);
        auto made = m_slot.make(ref);
        if (!made) {
            this->publishError(m_slot.failure());
            return;
        }
        if (run->node != this)
            return; // ended while being made; the next build makes another
        m_slot.keep(made);
        ControllerAccess::attach(static_cast<::Controller<typename C::State> &>(*made), ref,
                                 std::weak_ptr<ControllerBase>(made), this);
        this->publish(made->state());
    }

    void runEnded() override
    {
        if (auto old = m_slot.release())
            ControllerAccess::detach(static_cast<::Controller<typename C::State> &>(*old));
    }

private:
    ControllerSlot<C> m_slot;
};

template<class C>
using ControllerDefinition = NodeDefinition<ControllerNode<C>, typename ControllerNode<C>::Factory>;

} // namespace cell_detail

// controllerProvider<C>() makes C with C(Ref) or C(); or pass
// `std::unique_ptr<C> make(Ref &)`.
template<class C>
ControllerProvider<C> controllerProvider(CellOptions options = {})
{
    return ControllerProvider<C>(cell_detail::controllerDefinition<cell_detail::ControllerDefinition<C>, C>(options));
}

template<class C, class F>
    requires std::is_invocable_v<F &, Ref &>
ControllerProvider<C> controllerProvider(F make, CellOptions options = {})
{
    return ControllerProvider<C>(cell_detail::controllerDefinition<cell_detail::ControllerDefinition<C>, C>(
        options, cell_detail::controllerFactory<C>(std::move(make))));
}

#include "core/state/scope.h"
