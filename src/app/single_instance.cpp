#include "app/single_instance.h"

#include "core/logging/log_categories.h"

#include "app/window_placement.h"
#include "build_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QQuickWindow>
#include <QStandardPaths>

namespace {

constexpr int kAnswerMs = 2000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("raised\n");

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

QString SingleInstance::defaultName()
{
    // One per data folder: the user's, or a scratch one a test run gives.
    const QByteArray dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    const QString base = QString::fromUtf8(build_settings::appId) + QLatin1Char('.')
                         + QString::fromLatin1(QCryptographicHash::hash(dataFolder, QCryptographicHash::Sha256)
                                                   .toHex()
                                                   .left(12));
#ifdef Q_OS_WIN
    // Named pipes are machine-wide: the user's name keeps them apart.
    return base + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#else
    // The runtime folder is the user's own (mode 0700): no one else can
    // take the name first.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(base);
#endif
}

bool SingleInstance::handedToRunningInstance()
{
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(kAnswerMs)) {
        probe.write(kRaise);
        probe.waitForBytesWritten(kAnswerMs);
        // Whether or not the other start answers in time, there is one.
        probe.waitForReadyRead(kAnswerMs);
        return true;
    }
    // Nobody listens: a socket file left by a crashed run is cleared first.
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name))
        qCWarning(lcUi, "single instance: cannot listen on %s: %s", qUtf8Printable(m_name),
                 qUtf8Printable(m_server.errorString()));
    return false;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64)
            socket->disconnectFromServer();
        return;
    }
    if (socket->readLine(64) == kRaise) {
        Q_EMIT raiseRequested();
        socket->write(kDone);
        socket->flush();
    }
    socket->disconnectFromServer();
}

void SingleInstance::raiseOnRequest(QQuickWindow *window)
{
    if (!window)
        return;
    connect(this, &SingleInstance::raiseRequested, window, [window] { window_placement::bringToFront(window); });
}
