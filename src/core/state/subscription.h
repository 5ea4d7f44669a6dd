#pragma once

#include "core/state/detail/cell_node.h"

#include <QPointer>

#include <memory>

class Scope;

// A watch on one cell, ended when this object goes (or by cancel()). When
// the last watcher of an auto-disposed cell leaves, the cell is dropped at
// the next turn of the event loop. Safe to end from inside a notification,
// and after its scope is gone.
class Subscription
{
public:
    Subscription() = default;
    ~Subscription();
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

    void cancel();
    bool isActive() const;

private:
    friend class Scope;
    Subscription(Scope *scope, std::shared_ptr<cell_detail::ListenerBase> listener);

    QPointer<Scope> m_scope;
    std::shared_ptr<cell_detail::ListenerBase> m_listener;
};
