/*
 * Keeps the root scope found at construction weakly, so requireScope() throws once it is
 * destroyed.
 */
#include "core/state/cell_watcher.h"

CellWatcher::CellWatcher(QObject *parent) : QObject(parent), m_scope(Scope::root()) { }

Scope &CellWatcher::requireScope() const
{
    if (!m_scope)
        throw std::logic_error("CellWatcher has no scope (Scope::setRoot was not called)");
    return *m_scope;
}
