#pragma once

#include "core/state/async_controller.h"
#include "core/state/async_value.h"
#include "core/state/detail/controller_access.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>
#include <type_traits>

// An async controller cell: holds an object of class C (an
// AsyncController<T>); watchers see its AsyncValue<T>. Each build makes a new
// object and starts its build(); the value is loading (keeping the previous
// data as a refresh or a reload) until that completes.
template<class C>
class AsyncControllerProvider : public Provider<AsyncValue<typename C::Value>>
{
public:
    using Controller = C;
    using Provider<AsyncValue<typename C::Value>>::Provider;
};

namespace cell_detail {

template<class C>
class AsyncControllerNode final : public ValueNode<AsyncValue<typename C::Value>>
{
public:
    using T = typename C::Value;
    using Factory = ControllerFactory<C>;

    AsyncControllerNode(Scope &scope, std::shared_ptr<const DefinitionBase> identity,
                        Factory make)
        : ValueNode<AsyncValue<T>>(scope, std::move(identity)), m_slot(std::move(make))
    {
    }
    ~AsyncControllerNode() override { runEnded(); }

    C &controller() const { return m_slot.controller(); }

protected:
    void build(const std::shared_ptr<Computation> &run, bool refresh) override
    {
        Ref ref(run);
        AsyncValue<T> start;
        if (const auto *previous = this->valueIfAny())
            start = start.copyWithPrevious(*previous, refresh);

        auto made = m_slot.make(ref);
        if (!made) {
            this->publish(AsyncValue<T>::error(m_slot.failure()).copyWithPrevious(start));
            return;
        }
        if (run->node != this)
            return;
        m_slot.keep(made);
        auto &base = static_cast<AsyncController<T> &>(*made);
        ControllerAccess::attach(base, ref, std::weak_ptr<ControllerBase>(made), this, start);
        this->publish(start);

        QCoro::Task<T> task;
        try {
            task = ControllerAccess::build(base);
        } catch (...) { // build() that is not a coroutine may throw at once
            ControllerAccess::finishBuild(base, AsyncValue<T>::error(std::current_exception()));
            return;
        }
        finish(std::move(task), run, made);
    }

    void runEnded() override
    {
        if (auto old = m_slot.release())
            ControllerAccess::detach(static_cast<AsyncController<T> &>(*old));
    }

private:
    // Keeps the controller alive until its build completes; a result that
    // arrives after the run ended is dropped.
    static QCoro::Task<void> finish(QCoro::Task<T> task, std::shared_ptr<Computation> run,
                                    std::shared_ptr<C> controller)
    {
        std::optional<AsyncValue<T>> outcome;
        try {
            outcome.emplace(AsyncValue<T>::data(co_await task));
        } catch (...) {
            outcome.emplace(AsyncValue<T>::error(std::current_exception()));
        }
        if (!run->isCurrent() || !controller->isCurrent())
            co_return;
        ControllerAccess::finishBuild(static_cast<AsyncController<T> &>(*controller),
                                      std::move(*outcome));
    }

    ControllerSlot<C> m_slot;
};

template<class C>
using AsyncControllerDefinition =
    NodeDefinition<AsyncControllerNode<C>, typename AsyncControllerNode<C>::Factory>;

} // namespace cell_detail

// asyncControllerProvider<C>() makes C with C(Ref) or C(); or pass
// `std::unique_ptr<C> make(Ref &)`.
template<class C>
AsyncControllerProvider<C> asyncControllerProvider(CellOptions options = {})
{
    return AsyncControllerProvider<C>(
        cell_detail::controllerDefinition<cell_detail::AsyncControllerDefinition<C>, C>(options));
}

template<class C, class F>
    requires std::is_invocable_v<F &, Ref &>
AsyncControllerProvider<C> asyncControllerProvider(F make, CellOptions options = {})
{
    return AsyncControllerProvider<C>(cell_detail::controllerDefinition<cell_detail::AsyncControllerDefinition<C>, C>(
        options, cell_detail::controllerFactory<C>(std::move(make))));
}

#include "core/state/scope.h"
