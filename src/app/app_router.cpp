/*
 * Navigation changes the stack first, then emits locationChanged and navigated, so handlers of
 * either already read the new location.
 */
#include "app/app_router.h"

namespace {
QString startLocation(const QString &requested)
{
    return requested.isEmpty() || requested == QLatin1String("/") ? QStringLiteral("/splash") : requested;
}
} // namespace

AppRouter::AppRouter(const QString &initialLocation, QObject *parent)
    : QObject(parent), m_stack{startLocation(initialLocation)}
{
}

QString AppRouter::location() const
{
    return m_stack.last();
}

void AppRouter::go(const QString &location)
{
    // Worked out before the stack is replaced, from its bottom entry: with pages pushed over a
    // shell page, going to another shell page still gives ShellChild.
    const bool shellStays = matchLocation(location).inShell && matchLocation(m_stack.first()).inShell;
    m_stack = {location};
    emit locationChanged();
    emit navigated(shellStays ? Action::ShellChild : Action::ResetTo, location);
}

void AppRouter::push(const QString &location)
{
    m_stack.append(location);
    emit locationChanged();
    emit navigated(Action::Push, location);
}

void AppRouter::pop()
{
    // The bottom entry stays, since location() and go() need a non-empty stack.
    if (!canPop())
        return;
    m_stack.removeLast();
    emit locationChanged();
    emit navigated(Action::Pop, m_stack.last());
}

QVariantMap AppRouter::routeFor(const QString &location) const
{
    return matchLocation(location).toVariantMap();
}

QVariantMap AppRouter::shellRoute() const
{
    // Without the leading ::, the name would find this member, not the free function.
    return ::shellRoute().toVariantMap();
}
