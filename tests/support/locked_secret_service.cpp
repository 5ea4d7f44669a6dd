/*
 * Plays a keyring with a single item over D-Bus, whose answers depend on whether it is unlocked.
 * Once start() has registered the object, each incoming call reaches handleMessage, which logs the
 * member name in m_calls and picks an answer by that name. Prompt is where m_unlocked changes,
 * following m_answer; SearchItems, Unlock, Get and GetSecret then answer from the new state.
 */
#include "locked_secret_service.h"

#include "silent_secret_service.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {
const QString kItem = QStringLiteral("/org/freedesktop/secrets/collection/login/1");
const QString kPrompt = QStringLiteral("/org/freedesktop/secrets/prompt/u1");
const QString kSession = QStringLiteral("/org/freedesktop/secrets/session/s1");

// Object paths have their own D-Bus type, so a plain QStringList would go out with signature "as"
// instead of "ao".
QVariant paths(const QStringList &list)
{
    QList<QDBusObjectPath> out;
    for (const QString &path : list)
        out << QDBusObjectPath(path);
    return QVariant::fromValue(out);
}
} // namespace

bool LockedSecretService::start()
{
    return serveAsSecretService(this, QStringLiteral("kv-locked-secret-service"));
}

// Dispatches on the member name alone, whatever the interface or path. Returns true even for
// unknown members, because the error reply has already been sent here.
bool LockedSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    m_calls << member;
    QDBusMessage reply = message.createReply();
    if (member == QLatin1String("SearchItems")) {
        const auto attributes = qdbus_cast<QMap<QString, QString>>(message.arguments().value(0));
        // A search that names no type counts as plaintext and matches; any other type gets two
        // empty lists.
        const bool matches = attributes.value(QStringLiteral("type"), QStringLiteral("plaintext"))
            == QLatin1String("plaintext");
        const QStringList item = matches ? QStringList{kItem} : QStringList{};
        // Unlocked paths come first, locked ones second: while locked, the reply is an empty list
        // and then kItem.
        reply << paths(m_unlocked ? item : QStringList{}) << paths(m_unlocked ? QStringList{} : item);
    } else if (member == QLatin1String("Unlock")) {
        // The path "/" means that no prompt is needed.
        reply << paths({}) << QVariant::fromValue(QDBusObjectPath(m_unlocked ? QStringLiteral("/") : kPrompt));
    } else if (member == QLatin1String("Prompt")) {
        // Replies before emitting Completed, and returns early below so that the shared send does
        // not answer twice.
        connection.send(reply);
        const bool dismissed = m_answer == Answer::Dismiss;
        // Dismissing also locks a keyring that was unlocked before.
        m_unlocked = !dismissed;
        QDBusMessage completed = QDBusMessage::createSignal(kPrompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                                                            QStringLiteral("Completed"));
        completed << dismissed << QVariant::fromValue(QDBusVariant(paths(dismissed ? QStringList{} : QStringList{kItem})));
        connection.send(completed);
        return true;
    } else if (member == QLatin1String("OpenSession")) {
        reply << QVariant::fromValue(QDBusVariant(QString())) << QVariant::fromValue(QDBusObjectPath(kSession));
    } else if (member == QLatin1String("Get")) { // the collection's Locked property
        reply << QVariant::fromValue(QDBusVariant(!m_unlocked));
    } else if (member == QLatin1String("GetSecret")) {
        if (!m_unlocked) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.IsLocked"),
                                                     QStringLiteral("locked")));
            return true;
        }
        QDBusArgument secret;
        secret.beginStructure();
        secret << QDBusObjectPath(kSession) << QByteArray() << kSecret << QStringLiteral("text/plain");
        secret.endStructure();
        reply << QVariant::fromValue(secret);
    } else if (member == QLatin1String("CreateItem")) {
        reply << QVariant::fromValue(QDBusObjectPath(kItem)) << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    } else if (member == QLatin1String("Delete")) {
        reply << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    } else if (member != QLatin1String("Close")) {
        // Close keeps the empty reply made above.
        reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    }
    connection.send(reply);
    return true;
}
