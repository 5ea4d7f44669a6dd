#pragma once

#include "core/state/cell_disposed_error.h"
#include "core/state/detail/cell_node.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>

class Scope;
template<class T> class Provider;
template<class T> class SettableProvider;
template<class C> class ControllerProvider;
template<class C> class AsyncControllerProvider;

// A computation's handle on its scope, given to every cell function. It is a
// small shared handle: copy it into coroutines by value.
//
// While the computation is current (its cell has not been rebuilt or
// disposed since), watch/read/set/invalidate reach other cells; afterwards
// they throw CellDisposedError, so a late async step cannot touch state.
// Check isCurrent() after every co_await before publishing anything.
class Ref
{
public:
    Ref() = default;
    explicit Ref(std::shared_ptr<cell_detail::Computation> run) : m_run(std::move(run)) { }

    bool isCurrent() const { return m_run && m_run->isCurrent(); }

    // The other cell's value; this cell recomputes when it changes. Use it
    // while computing; in a controller's later operations use read().
    template<class T> T watch(const Provider<T> &cell) const;
    // The other cell's value, once, without subscribing.
    template<class T> T read(const Provider<T> &cell) const;
    // The object held by a controller cell (read, not watched).
    template<class C> C *controller(const ControllerProvider<C> &cell) const;
    template<class C> C *controller(const AsyncControllerProvider<C> &cell) const;
    template<class T> void set(const SettableProvider<T> &cell, std::type_identity_t<T> value) const;
    template<class T> void invalidate(const Provider<T> &cell) const;

    // Runs when this computation ends (rebuild, invalidation, disposal, the
    // scope going away). On a computation that already ended it runs at once.
    void onDispose(std::function<void()> callback) const;

    // Waits, but wakes early when the computation ends. True when the
    // computation is still current afterwards.
    QCoro::Task<bool> pause(std::chrono::milliseconds duration) const;

private:
    Scope &requireScope() const;
    cell_detail::NodeBase &self() const;

    std::shared_ptr<cell_detail::Computation> m_run;
};

// Template members are defined in core/state/scope.h (include core/state/cells.h).
