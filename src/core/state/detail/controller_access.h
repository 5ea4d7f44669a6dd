#pragma once

// The cell layer's access to a controller's tie to its cell.

#include "core/state/async_controller.h"
#include "core/state/cell_options.h"
#include "core/state/controller.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace cell_detail {

struct ControllerAccess
{
    template<class S>
    static void attach(Controller<S> &c, Ref ref, std::weak_ptr<ControllerBase> self,
                       ValueNode<S> *node)
    {
        c.m_ref = std::move(ref);
        c.m_self = std::move(self);
        c.m_attached = true;
        c.m_node = node;
    }

    template<class T>
    static void attach(AsyncController<T> &c, Ref ref, std::weak_ptr<ControllerBase> self,
                       ValueNode<AsyncValue<T>> *node, AsyncValue<T> initial)
    {
        c.m_ref = std::move(ref);
        c.m_self = std::move(self);
        c.m_attached = true;
        c.m_node = node;
        c.m_state = std::move(initial);
    }

    template<class S> static void detach(Controller<S> &c)
    {
        c.m_attached = false;
        c.m_node = nullptr;
    }

    template<class T> static void detach(AsyncController<T> &c)
    {
        c.m_attached = false;
        c.m_node = nullptr;
    }

    template<class T> static QCoro::Task<T> build(AsyncController<T> &c) { return c.build(); }

    template<class T> static void finishBuild(AsyncController<T> &c, AsyncValue<T> outcome)
    {
        c.setState(std::move(outcome));
    }
};

template<class C>
using ControllerFactory = std::function<std::unique_ptr<C>(Ref &)>;

template<class C>
ControllerFactory<C> defaultControllerFactory()
{
    return [](Ref &ref) -> std::unique_ptr<C> {
        if constexpr (std::is_constructible_v<C, Ref>)
            return std::make_unique<C>(ref);
        else
            return std::make_unique<C>();
    };
}

// What a controller cell, plain or async, holds: the factory, the controller
// it made last and the failure of its last making.
template<class C>
class ControllerSlot
{
public:
    explicit ControllerSlot(ControllerFactory<C> make) : m_make(std::move(make)) {}

    C &controller() const
    {
        if (!m_controller) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            throw std::logic_error("controller cell has no controller");
        }
        return *m_controller;
    }

    // A new controller; null when the factory threw or gave none, which
    // failure() then tells.
    std::shared_ptr<C> make(Ref &ref)
    {
        try {
            auto made = std::shared_ptr<C>(m_make(ref));
            if (!made)
                throw std::logic_error("controller factory returned null");
            return made;
        } catch (...) {
            m_failure = std::current_exception();
            return nullptr;
        }
    }

    std::exception_ptr failure() const { return m_failure; }

    void keep(std::shared_ptr<C> made)
    {
        m_failure = nullptr;
        m_controller = std::move(made);
    }

    std::shared_ptr<C> release() { return std::exchange(m_controller, nullptr); }

private:
    ControllerFactory<C> m_make;
    std::shared_ptr<C> m_controller;
    std::exception_ptr m_failure;
};

// `make(Ref &)` as a factory of C, whatever smart pointer to C it returns.
template<class C, class F>
ControllerFactory<C> controllerFactory(F make)
{
    return [make = std::move(make)](Ref &ref) -> std::unique_ptr<C> { return make(ref); };
}

// A controller cell's definition: C made by `make`, else by C(Ref) or C().
template<class Definition, class C>
std::shared_ptr<Definition> controllerDefinition(CellOptions options,
                                                 ControllerFactory<C> make = defaultControllerFactory<C>())
{
    return std::make_shared<Definition>(options, std::move(make));
}

} // namespace cell_detail
