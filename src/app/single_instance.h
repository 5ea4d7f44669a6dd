#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QQuickWindow;

// One console per user. The first start listens on a local socket of the
// user's own (the runtime folder on Linux, a named pipe on Windows); a later
// start asks it to raise its window and ends. A socket left by a run that
// crashed answers no one, and is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject *parent = nullptr);

    // This user's socket name for this build of the console and its data
    // folder (a run with a folder of its own, as tests make, is apart).
    static QString defaultName();

    // True when another start already runs and has been asked to raise its
    // window: this one should end. Otherwise this start now listens.
    bool handedToRunningInstance();

    // Shows, restores, raises and focuses `window` on every later start.
    void raiseOnRequest(QQuickWindow *window);

Q_SIGNALS:
    void raiseRequested();

private:
    void answer(class QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
};
