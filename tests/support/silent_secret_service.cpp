/*
 * Plays a keyring on D-Bus and reruns the test program where no real keyring can interfere.
 * start() goes through serveAsSecretService, which exports the object and then claims the bus
 * name; after that handleMessage logs each call and refuses it or leaves it hanging.
 */
#include "silent_secret_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

bool serveAsSecretService(QDBusVirtualObject *service, const QString &connectionName)
{
    // A connection of its own: the client in this same process must reach
    // it through the bus, as it reaches a real keyring, or Qt would deliver
    // its calls locally, where no answer can wait.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    if (!bus.isConnected())
        return false;
    // Exported before the name is claimed, so a client that sees the name finds the object;
    // SubPath routes calls on every path below "/" here too.
    if (!bus.registerVirtualObject(QStringLiteral("/"), service, QDBusConnection::SubPath))
        return false;
    // With DontQueueService a name already owned fails at once instead of waiting in line.
    return bus.interface()->registerService(QStringLiteral("org.freedesktop.secrets"),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement)
        == QDBusConnectionInterface::ServiceRegistered;
}

bool SilentSecretService::start()
{
    return serveAsSecretService(this, QStringLiteral("kv-silent-secret-service"));
}

bool SilentSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    m_calls << message.interface() + QLatin1Char('.') + message.member();
    if (m_mode == Mode::Refuse)
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                 QStringLiteral("the keyring refuses every call")));
    // Returning false would make Qt send an error reply itself, ending the silence.
    return true; // Silent: taken, and never answered
}

ChildRun runInPrivateBus(const QString &testFunction, const QProcessEnvironment &extra, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QCoreApplication::applicationFilePath(), testFunction});
    ChildRun run;
    // False on a timeout or a failed start; exitCode means nothing then, so check finished first.
    run.finished = child.waitForFinished(timeoutMs);
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}
