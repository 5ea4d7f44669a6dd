#pragma once

#include "core/state/detail/cell_node.h"
#include "core/state/ref.h"
#include "core/state/subscription.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

template<class T> class Provider;
template<class T> class SettableProvider;
template<class C> class ControllerProvider;
template<class C> class AsyncControllerProvider;
template<class T> class PollingProvider;
template<class T> class Emitter;
namespace cell_detail {
template<class T> class SettableNode;
template<class C> class ControllerNode;
template<class C> class AsyncControllerNode;
} // namespace cell_detail

// The home of every cell's state. A cell is created on first use (read,
// watch, controller), kept while watched (auto-disposed kinds) or for the
// scope's life, and disposed when the scope goes, dependents before the
// cells they watch. Overrides replace a cell's definition in this scope and
// must be made before the cell is first used.
//
// Changes propagate synchronously: when a cell's value changes, the cells
// that watch it recompute (right away when something watches them, on the
// next read otherwise), then watch callbacks run, each seeing consistent
// values. A callback may read, set and invalidate cells and end
// subscriptions (its own or others'); work it causes runs after it returns.
// Not thread-safe: use one thread (the UI thread).
class Scope : public QObject
{
    Q_OBJECT
public:
    explicit Scope(QObject *parent = nullptr);
    ~Scope() override;

    // The program's scope, for QML singletons and view models.
    static Scope *root();
    static void setRoot(Scope *scope);

    // The cell always holds `value` in this scope.
    template<class T>
    void overrideWith(const Provider<T> &cell, std::type_identity_t<T> value);
    // Another function for the cell, of the signature of its kind:
    // computed and settable `T (Ref &)`; controllers `std::unique_ptr<C> (Ref &)`
    // (a subclass of C will do); polling `QCoro::Task<void> (Ref, Emitter<T>)`.
    template<class T, class F> void overrideWithFactory(const Provider<T> &cell, F compute);
    template<class T, class F> void overrideWithFactory(const SettableProvider<T> &cell, F initial);
    template<class C, class F> void overrideWithFactory(const ControllerProvider<C> &cell, F make);
    template<class C, class F>
    void overrideWithFactory(const AsyncControllerProvider<C> &cell, F make);
    template<class T, class F> void overrideWithFactory(const PollingProvider<T> &cell, F loop);

    // The value now (rethrows a synchronous computation's failure). Reading an
    // auto-disposed cell that nothing watches keeps it only until the next
    // turn of the event loop.
    template<class T> T read(const Provider<T> &cell);
    // Calls onChange(const T &) or onChange() after each change of the value
    // (and once at once when fireNow), until the Subscription ends.
    template<class T, class F>
    [[nodiscard]] Subscription watch(const Provider<T> &cell, F onChange, bool fireNow = false);
    // Ends the cell's computation (onDispose runs) and builds it again: at
    // once when watched, at the next read otherwise. No-op for a cell not
    // created yet.
    template<class T> void invalidate(const Provider<T> &cell);
    template<class C> C *controller(const ControllerProvider<C> &cell);
    template<class C> C *controller(const AsyncControllerProvider<C> &cell);
    template<class T> void set(const SettableProvider<T> &cell, std::type_identity_t<T> value);

    // Whether the cell currently exists in this scope.
    template<class T> bool contains(const Provider<T> &cell) const
    {
        return m_nodes.count(cell.definition().get()) != 0;
    }

private:
    friend class Ref;
    friend class Subscription;
    friend class cell_detail::NodeBase;

    using Key = const cell_detail::DefinitionBase *;
    using NodeBase = cell_detail::NodeBase;

    // Groups changes; the outermost one propagates them when it ends.
    class Batch
    {
    public:
        explicit Batch(Scope &scope) : m_scope(scope) { ++m_scope.m_batchDepth; }
        ~Batch()
        {
            if (--m_scope.m_batchDepth == 0)
                m_scope.flush();
        }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Scope &m_scope;
    };

    void setOverride(const std::shared_ptr<const cell_detail::DefinitionBase> &identity,
                     std::shared_ptr<const cell_detail::DefinitionBase> replacement);
    NodeBase &nodeFor(const std::shared_ptr<const cell_detail::DefinitionBase> &identity);
    NodeBase *existing(Key identity) const;
    void refresh(NodeBase &node);
    void rebuild(NodeBase &node);
    void endRun(NodeBase &node);
    void nodeChanged(NodeBase &node);
    void markDirty(NodeBase &node, bool invalidation);
    void markCheck(NodeBase &node);
    void flush();
    void addDependency(NodeBase &dependent, NodeBase &dependency);
    void addListener(NodeBase &node, const std::shared_ptr<cell_detail::ListenerBase> &listener);
    void removeListener(cell_detail::ListenerBase &listener);
    void invalidateNode(NodeBase &node);
    static bool isListened(const NodeBase &node);
    void considerDisposal(NodeBase &node);
    void runDisposals();
    void dispose(NodeBase &node, bool cascade);
    void detachFromDependencies(NodeBase &node);

    // Used by the templates: a fresh node of the cell, created if needed.
    NodeBase &freshNode(const std::shared_ptr<const cell_detail::DefinitionBase> &identity);
    // After a read that did not subscribe.
    void afterRead(NodeBase &node) { considerDisposal(node); }

    std::unordered_map<Key, std::unique_ptr<NodeBase>> m_nodes;
    struct Override
    {
        std::shared_ptr<const cell_detail::DefinitionBase> identity; // keeps the key's address taken
        std::shared_ptr<const cell_detail::DefinitionBase> replacement;
    };
    std::unordered_map<Key, Override> m_overrides;
    std::deque<Key> m_pending;
    std::vector<Key> m_notify;
    std::vector<Key> m_disposalCandidates;
    std::uint64_t m_clock = 0;
    int m_batchDepth = 0;
    bool m_flushing = false;
    bool m_disposalScheduled = false;
    bool m_tearingDown = false;

    static QPointer<Scope> s_root;
};

// ---- Scope templates ----

template<class T>
T Scope::read(const Provider<T> &cell)
{
    Batch batch(*this);
    auto &node = static_cast<cell_detail::ValueNode<T> &>(freshNode(cell.definition()));
    T value = node.value();
    afterRead(node);
    return value;
}

template<class T, class F>
Subscription Scope::watch(const Provider<T> &cell, F onChange, bool fireNow)
{
    Batch batch(*this);
    NodeBase &node = freshNode(cell.definition());
    auto listener = std::make_shared<cell_detail::Listener<T, F>>(std::move(onChange));
    addListener(node, listener);
    Subscription subscription(this, listener);
    if (fireNow)
        listener->fire(node);
    return subscription;
}

template<class T>
void Scope::invalidate(const Provider<T> &cell)
{
    if (NodeBase *node = existing(cell.definition().get()))
        invalidateNode(*node);
}

template<class C>
C *Scope::controller(const ControllerProvider<C> &cell)
{
    Batch batch(*this);
    NodeBase &node = freshNode(cell.definition());
    auto *typed = dynamic_cast<cell_detail::ControllerNode<C> *>(&node);
    if (!typed)
        throw std::logic_error("controller cell overridden with a value has no controller");
    C *result = &typed->controller();
    afterRead(node);
    return result;
}

template<class C>
C *Scope::controller(const AsyncControllerProvider<C> &cell)
{
    Batch batch(*this);
    NodeBase &node = freshNode(cell.definition());
    auto *typed = dynamic_cast<cell_detail::AsyncControllerNode<C> *>(&node);
    if (!typed)
        throw std::logic_error("controller cell overridden with a value has no controller");
    C *result = &typed->controller();
    afterRead(node);
    return result;
}

template<class T>
void Scope::set(const SettableProvider<T> &cell, std::type_identity_t<T> value)
{
    Batch batch(*this);
    NodeBase &node = freshNode(cell.definition());
    auto *typed = dynamic_cast<cell_detail::SettableNode<T> *>(&node);
    if (!typed)
        throw std::logic_error("settable cell overridden with a computation cannot be set");
    typed->set(std::move(value));
    afterRead(node);
}

// ---- Ref templates (they need Scope) ----

template<class T>
T Ref::watch(const Provider<T> &cell) const
{
    Scope &scope = requireScope();
    Scope::Batch batch(scope);
    auto &dependency = static_cast<cell_detail::ValueNode<T> &>(scope.freshNode(cell.definition()));
    if (isCurrent())
        scope.addDependency(self(), dependency);
    return dependency.value();
}

template<class T>
T Ref::read(const Provider<T> &cell) const
{
    return requireScope().read(cell);
}

template<class C>
C *Ref::controller(const ControllerProvider<C> &cell) const
{
    return requireScope().controller(cell);
}

template<class C>
C *Ref::controller(const AsyncControllerProvider<C> &cell) const
{
    return requireScope().controller(cell);
}

template<class T>
void Ref::set(const SettableProvider<T> &cell, std::type_identity_t<T> value) const
{
    requireScope().set(cell, std::move(value));
}

template<class T>
void Ref::invalidate(const Provider<T> &cell) const
{
    requireScope().invalidate(cell);
}

// Every kind, so that the templates above find complete types.
#include "core/state/async_controller_provider.h"
#include "core/state/controller_provider.h"
#include "core/state/polling_provider.h"
#include "core/state/provider.h"
#include "core/state/settable_provider.h"

// Overrides name each kind's definition, so they follow the kinds.
template<class T>
void Scope::overrideWith(const Provider<T> &cell, std::type_identity_t<T> value)
{
    setOverride(cell.definition(),
                std::make_shared<cell_detail::SettableDefinition<T>>(
                    cell.definition()->options(),
                    [value = T(std::move(value))](Ref &) { return value; }));
}

template<class T, class F>
void Scope::overrideWithFactory(const Provider<T> &cell, F compute)
{
    setOverride(cell.definition(),
                std::make_shared<cell_detail::ComputedDefinition<T>>(
                    cell.definition()->options(), std::function<T(Ref &)>(std::move(compute))));
}

template<class T, class F>
void Scope::overrideWithFactory(const SettableProvider<T> &cell, F initial)
{
    setOverride(cell.definition(),
                std::make_shared<cell_detail::SettableDefinition<T>>(
                    cell.definition()->options(), std::function<T(Ref &)>(std::move(initial))));
}

template<class C, class F>
void Scope::overrideWithFactory(const ControllerProvider<C> &cell, F make)
{
    setOverride(cell.definition(),
                cell_detail::controllerDefinition<cell_detail::ControllerDefinition<C>, C>(
                    cell.definition()->options(), cell_detail::controllerFactory<C>(std::move(make))));
}

template<class C, class F>
void Scope::overrideWithFactory(const AsyncControllerProvider<C> &cell, F make)
{
    setOverride(cell.definition(),
                cell_detail::controllerDefinition<cell_detail::AsyncControllerDefinition<C>, C>(
                    cell.definition()->options(), cell_detail::controllerFactory<C>(std::move(make))));
}

template<class T, class F>
void Scope::overrideWithFactory(const PollingProvider<T> &cell, F loop)
{
    setOverride(cell.definition(),
                std::make_shared<cell_detail::PollingDefinition<T>>(
                    cell.definition()->options(),
                    std::make_shared<const typename cell_detail::PollingNode<T>::Loop>(std::move(loop))));
}
