#include "core/state/cell_watcher.h"

CellWatcher::CellWatcher(QObject *parent) : CellWatcher(Scope::root(), parent) { }

CellWatcher::CellWatcher(Scope *scope, QObject *parent) : QObject(parent), m_scope(scope) { }

CellWatcher::~CellWatcher()
{
    unwatchAll();
}

void CellWatcher::unwatchAll()
{
    auto subscriptions = std::move(m_subscriptions);
    m_subscriptions.clear();
    subscriptions.clear();
}

Scope &CellWatcher::requireScope() const
{
    if (!m_scope)
        throw std::logic_error("CellWatcher has no scope (Scope::setRoot was not called)");
    return *m_scope;
}
