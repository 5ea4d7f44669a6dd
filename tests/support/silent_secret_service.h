#pragma once

#include <QByteArray>
#include <QDBusVirtualObject>
#include <QProcessEnvironment>
#include <QStringList>

// A Secret Service on the session bus that takes every call and never
// answers: what a locked keyring waiting on an unlock prompt looks like to
// its client. Made with Refuse, it answers every call with an error at
// once instead: a keyring that is there but fails. Only for a private bus
// (see runInPrivateBus).
class SilentSecretService : public QDBusVirtualObject
{
public:
    enum class Mode { Silent, Refuse };
    explicit SilentSecretService(Mode mode = Mode::Silent) : m_mode(mode) { }

    // Takes the Secret Service name on the session bus; false when it cannot.
    bool start();
    // The methods called so far, in order.
    QStringList calls() const { return m_calls; }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    Mode m_mode;
    QStringList m_calls;
};

// Takes the Secret Service name on the session bus for `service`, on a
// connection of its own named `connectionName`; false when it cannot.
bool serveAsSecretService(QDBusVirtualObject *service, const QString &connectionName);

struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output; // stdout and stderr
};

// Runs this test program again for one test function, inside a D-Bus
// session of its own (dbus-run-session) without a keyring, with `extra`
// added to the environment.
ChildRun runInPrivateBus(const QString &testFunction, const QProcessEnvironment &extra,
                         int timeoutMs = 60000);
