#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>

// A Secret Service on the session bus holding one entry (any service and
// key) in a locked keyring: every unlock goes through a prompt, which the
// "user" dismisses or answers. Only for a private bus (see runInPrivateBus).
class LockedSecretService : public QDBusVirtualObject
{
public:
    enum class Answer { Dismiss, Unlock };
    static inline const QByteArray kSecret = QByteArrayLiteral("tok-behind-the-lock");

    explicit LockedSecretService(Answer answer) : m_answer(answer) { }

    // Takes the Secret Service name on a connection of its own; false when
    // it cannot.
    bool start();
    QStringList calls() const { return m_calls; }
    bool unlocked() const { return m_unlocked; }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    Answer m_answer;
    bool m_unlocked = false;
    QStringList m_calls;
};
