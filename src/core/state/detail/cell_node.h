#pragma once

// Internals of the cell layer: the graph node behind each created cell.
// Nothing outside core/state uses these names.

#include "core/state/cell_options.h"

#include <QPointer>
#include <QString>

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class Scope;

namespace cell_detail {

class NodeBase;

// One run of a cell's computation. Refs, emitters and async loops of the run
// share it, so it outlives the cell: a late loop finds `node` null.
struct Computation
{
    NodeBase *node = nullptr; // null once the run is over
    QPointer<Scope> scope;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> disposers;
    std::uint64_t nextDisposerId = 1;

    bool isCurrent() const { return node != nullptr && !scope.isNull(); }
};

// A subscription's record in the node it listens to.
struct ListenerBase
{
    virtual ~ListenerBase() = default;
    virtual void fire(NodeBase &node) = 0;

    NodeBase *node = nullptr;
    std::uint64_t seenVersion = 0;
    bool active = true;
};

// What a cell constant stands for: how to make its node. A cell is known by
// the address of its definition; an override supplies another definition
// for the same identity.
class DefinitionBase
{
public:
    explicit DefinitionBase(CellOptions options) : m_options(options) { }
    virtual ~DefinitionBase() = default;
    DefinitionBase(const DefinitionBase &) = delete;
    DefinitionBase &operator=(const DefinitionBase &) = delete;

    virtual std::unique_ptr<NodeBase>
    createNode(Scope &scope, std::shared_ptr<const DefinitionBase> identity) const = 0;

    const CellOptions &options() const { return m_options; }
    QString displayName() const
    {
        return m_options.name ? QString::fromUtf8(m_options.name) : QStringLiteral("<unnamed cell>");
    }

private:
    CellOptions m_options;
};

// Every kind of cell is defined the same way: its node type and what each
// node is made from (a factory, a compute function, a polling loop).
template<class Node, class Recipe>
class NodeDefinition final : public DefinitionBase
{
public:
    NodeDefinition(CellOptions options, Recipe recipe) : DefinitionBase(options), m_recipe(std::move(recipe)) { }

    std::unique_ptr<NodeBase> createNode(Scope &scope,
                                         std::shared_ptr<const DefinitionBase> identity) const override
    {
        return std::make_unique<Node>(scope, std::move(identity), m_recipe);
    }

private:
    Recipe m_recipe;
};

class NodeBase
{
public:
    NodeBase(Scope &scope, std::shared_ptr<const DefinitionBase> identity)
        : m_scope(&scope), m_identity(std::move(identity))
    {
    }
    virtual ~NodeBase() = default;
    NodeBase(const NodeBase &) = delete;
    NodeBase &operator=(const NodeBase &) = delete;

    Scope &scope() const { return *m_scope; }
    const DefinitionBase &identity() const { return *m_identity; }
    bool autoDispose() const { return m_identity->options().autoDispose; }

protected:
    // One run: compute and publish the value. `refresh` tells a restart by
    // invalidation from one by a changed input (only async kinds care).
    virtual void build(const std::shared_ptr<Computation> &run, bool refresh) = 0;
    // The run is over (rebuild or disposal): let go of what it owned.
    virtual void runEnded() { }
    // The value changed: dependents go stale, listeners are told.
    void changed();

private:
    friend class ::Scope;

    enum class Status { Clean, Check, Dirty };
    struct Edge
    {
        NodeBase *node;
        std::uint64_t seenVersion;
    };

    Scope *m_scope;
    std::shared_ptr<const DefinitionBase> m_identity;
    std::vector<Edge> m_dependencies;
    std::vector<NodeBase *> m_dependents;
    std::vector<std::shared_ptr<ListenerBase>> m_listeners;
    std::shared_ptr<Computation> m_run;
    std::uint64_t m_version = 0;
    std::uint64_t m_createdAt = 0;
    Status m_status = Status::Dirty;
    bool m_refreshNext = false;
    bool m_building = false;
};

// A node that holds a value of type T (or the failure of its computation).
template<class T>
class ValueNode : public NodeBase
{
public:
    using NodeBase::NodeBase;

    bool hasValue() const { return m_value.has_value() && !m_error; }
    const T *valueIfAny() const { return m_value ? &*m_value : nullptr; }

    const T &value() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw std::logic_error("cell has no value yet");
        return *m_value;
    }

    // Watchers hear of it only when it differs (for types with ==).
    void publish(T next)
    {
        if constexpr (std::equality_comparable<T>) {
            if (!m_error && m_value && *m_value == next)
                return;
        }
        m_value = std::move(next);
        m_error = nullptr;
        changed();
    }

    void publishError(std::exception_ptr error)
    {
        m_error = std::move(error);
        changed();
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template<class T, class F>
struct Listener final : ListenerBase
{
    explicit Listener(F f) : callback(std::move(f)) { }

    void fire(NodeBase &n) override
    {
        auto &typed = static_cast<ValueNode<T> &>(n);
        if constexpr (std::is_invocable_v<F &, const T &>) {
            if (!typed.hasValue())
                return; // a failed synchronous computation: read() rethrows it
            const T snapshot = typed.value();
            callback(snapshot);
        } else {
            callback();
        }
    }

    F callback;
};

} // namespace cell_detail
