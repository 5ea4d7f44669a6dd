#pragma once

#include "core/state/scope.h"

#include <QObject>
#include <QPointer>

#include <stdexcept>
#include <type_traits>
#include <vector>

// Base of a QML view model that watches cells. Its subscriptions live as
// long as the object: when the screen closes and its model is destroyed,
// they end, and auto-disposed cells nobody else watches stop (a polling
// feed stops polling off-screen).
//
//   class ClockModel : public CellWatcher {
//       Q_OBJECT
//       QML_ELEMENT
//       Q_PROPERTY(QString text READ text NOTIFY textChanged)
//   public:
//       explicit ClockModel(QObject *parent = nullptr) : CellWatcher(parent) {
//           watch(clockProvider, [this](const QTime &now) {
//               m_now = now;
//               rebuild(); // work out the text, then textChanged when it differs
//           });
//       }
//       ...
//   };
//
// Screens derive from ScreenModel (features/common), which adds the hub's
// feeds read one way, back, control sends and toasts.
//
// It is also how a model reaches services: they are cells (the credential
// store, the repositories, the router), read with read() or controller()
// when an action needs them, so a test overrides them like any other cell.
// It works in Scope::root(), the scope at the time it is made.
class CellWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CellWatcher(QObject *parent = nullptr);

protected:
    // Subscribes and calls onChange with the current value at once, then
    // after every change.
    template<class T, class F> void watch(const Provider<T> &cell, F onChange)
    {
        m_subscriptions.push_back(requireScope().watch(cell, std::move(onChange), true));
    }
    template<class T> T read(const Provider<T> &cell) { return requireScope().read(cell); }
    template<class C> C *controller(const ControllerProvider<C> &cell)
    {
        return requireScope().controller(cell);
    }
    template<class C> C *controller(const AsyncControllerProvider<C> &cell)
    {
        return requireScope().controller(cell);
    }
    template<class T> void invalidate(const Provider<T> &cell) { requireScope().invalidate(cell); }
    // For work that must finish in the scope after this object is gone.
    QPointer<Scope> scope() const { return m_scope; }

private:
    Scope &requireScope() const;

    QPointer<Scope> m_scope;
    std::vector<Subscription> m_subscriptions;
};
