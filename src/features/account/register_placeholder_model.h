#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Accounts are made on the mobile app; this page says so and leads back.
class RegisterPlaceholderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)

public:
    using QObject::QObject;

    QString title() const { return QStringLiteral("Register"); }
    QString heading() const { return QStringLiteral("Use mobile onboarding first"); }
    QString message() const
    {
        return QStringLiteral("Desktop registration will come after the login/session milestone. Existing users "
                              "can sign in now.");
    }
    QString backLabel() const { return QStringLiteral("Back to Sign In"); }

    // The back chevron and "Back to Sign In".
    Q_INVOKABLE void backToSignIn();
};
