/*
 * Ends a watch at most once, whichever of the destructor, a move assignment or a direct cancel()
 * comes first: all of them meet in cancel(), which empties this object before it tells the scope.
 */
#include "core/state/subscription.h"

#include "core/state/scope.h"

Subscription::Subscription(Scope *scope, std::shared_ptr<cell_detail::ListenerBase> listener)
    : m_scope(scope), m_listener(std::move(listener))
{
}

Subscription::~Subscription()
{
    cancel();
}

Subscription::Subscription(Subscription &&other) noexcept
    : m_scope(std::move(other.m_scope)), m_listener(std::move(other.m_listener))
{
    other.m_scope = nullptr;
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_scope = std::move(other.m_scope);
        m_listener = std::move(other.m_listener);
        other.m_scope = nullptr;
    }
    return *this;
}

void Subscription::cancel()
{
    // Taken out first: a cancel() nested in removeListener() finds nothing left to end, and the
    // local keeps the listener alive through that call.
    auto listener = std::move(m_listener);
    m_listener.reset();
    if (!listener || !listener->active)
        return;
    listener->active = false;
    if (m_scope)
        m_scope->removeListener(*listener);
    m_scope = nullptr;
}

bool Subscription::isActive() const
{
    return m_listener && m_listener->active && !m_scope.isNull();
}
