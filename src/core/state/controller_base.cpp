/*
 * A controller is current only while attached and its Ref is current.
 */
#include "core/state/controller_base.h"

ControllerBase::ControllerBase(QObject *parent) : QObject(parent) { }

ControllerBase::~ControllerBase() = default;

bool ControllerBase::isCurrent() const
{
    return m_attached && m_ref.isCurrent();
}
