#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

class AppRouter;
class QQmlComponent;
class QQmlEngine;

// Once the first frame is drawn, Qt's loader thread reads the types of the
// console shell and of home while the session comes back (or the owner
// signs in), so that opening home only has to make them. They are held
// until the console is first shown; the engine may drop types nothing uses.
//
// Made before the root view: it then goes through the first-frame gate
// ahead of the restore, and the loader thread starts while the restore
// loads the credential store's libraries.
class ConsolePreload : public QObject
{
    Q_OBJECT
public:
    ConsolePreload(QQmlEngine &engine, AppRouter &router, QObject *parent = nullptr);

    // What is being read or has been read and is still held, for tests.
    const QList<QPointer<QQmlComponent>> &held() const { return m_held; }

private:
    QCoro::Task<void> startAfterFirstFrame();
    void start();
    void releaseOnceInShell(const QString &location);

    QQmlEngine &m_engine;
    QList<QPointer<QQmlComponent>> m_held;
};
