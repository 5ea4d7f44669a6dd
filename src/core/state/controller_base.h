#pragma once

#include "core/state/ref.h"

#include <QObject>

#include <memory>

namespace cell_detail {
struct ControllerAccess;
}

// What Controller<S> and AsyncController<T> share: the tie to their cell.
//
// The cell owns its controller and drops it when the cell is rebuilt or
// disposed; a new controller then takes its place. An operation that waits
// (co_await) must check a QPointer to itself afterwards, and isCurrent()
// before it publishes: a replaced controller's setState changes nothing.
class ControllerBase : public QObject
{
    Q_OBJECT
public:
    ~ControllerBase() override;

    // Still the controller of its cell.
    bool isCurrent() const;
    // Its cell's Ref, for reading other cells inside operations.
    const Ref &ref() const { return m_ref; }

protected:
    explicit ControllerBase(QObject *parent = nullptr);

    // Keeps this object alive while a notification it started runs.
    std::shared_ptr<ControllerBase> keepAlive() const { return m_self.lock(); }

private:
    friend struct cell_detail::ControllerAccess;

    Ref m_ref;
    std::weak_ptr<ControllerBase> m_self;
    bool m_attached = false;
};
