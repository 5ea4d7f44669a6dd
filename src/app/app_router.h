#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "app/route_table.h"

// Navigation by path over a stack of locations. The root view mirrors the
// stack through `navigated`; the console shell keeps its instance while its
// children replace one another.
class AppRouter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QStringList stack READ stack NOTIFY locationChanged)

public:
    // How the root view must change its pages for one navigation.
    enum class Action {
        ResetTo,    // replace every page with the new one
        ShellChild, // keep the shell at the bottom, drop pages above it, swap its child
        Push,       // one page on top
        Pop,        // drop the top page
    };
    Q_ENUM(Action)

    explicit AppRouter(const QString &initialLocation = {}, QObject *parent = nullptr);

    QString location() const;
    QStringList stack() const { return m_stack; }

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void pop();
    Q_INVOKABLE bool canPop() const { return m_stack.size() > 1; }

    // Route data for QML: see RouteMatch::toVariantMap.
    Q_INVOKABLE QVariantMap routeFor(const QString &location) const;
    Q_INVOKABLE QVariantMap shellRoute() const;

signals:
    void locationChanged();
    void navigated(AppRouter::Action action, const QString &location);

private:
    QStringList m_stack;
};
