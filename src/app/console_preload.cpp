#include "app/console_preload.h"

#include <QQmlComponent>

#include "app/app_router.h"
#include "app/first_frame_gate.h"
#include "app/route_table.h"

ConsolePreload::ConsolePreload(QQmlEngine &engine, AppRouter &router, QObject *parent)
    : QObject(parent), m_engine(engine)
{
    // This handler runs ahead of the root view's, which makes the shell:
    // the types go only on a later turn of the event loop.
    connect(&router, &AppRouter::navigated, this,
            [this](AppRouter::Action, const QString &location) { releaseOnceInShell(location); });
    startAfterFirstFrame(); // not awaited
}

QCoro::Task<void> ConsolePreload::startAfterFirstFrame()
{
    const QPointer<ConsolePreload> self(this);
    const bool drawn = co_await FirstFrameGate::instance().passed();
    if (drawn && self)
        start();
}

void ConsolePreload::start()
{
    for (const QString &url : {shellRoute().qmlUrl, matchLocation(QStringLiteral("/home")).qmlUrl})
        m_held.append(new QQmlComponent(&m_engine, QUrl(url), QQmlComponent::Asynchronous, this));
}

void ConsolePreload::releaseOnceInShell(const QString &location)
{
    if (m_held.isEmpty() || !matchLocation(location).inShell)
        return;
    const QList<QPointer<QQmlComponent>> held = std::exchange(m_held, {});
    for (const QPointer<QQmlComponent> &component : held) {
        if (component)
            component->deleteLater();
    }
}
