#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/common/screen_model.h"

// The register page's fixed texts; QML reads them as `model.view`.
struct RegisterPlaceholderView
{
    Q_GADGET
    QML_VALUE_TYPE(registerPlaceholderView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString backLabel MEMBER backLabel)

public:
    QString title = QStringLiteral("Register");
    QString heading = QStringLiteral("Use mobile onboarding first");
    QString message = QStringLiteral("Desktop registration will come after the login/session milestone. Existing "
                                     "users can sign in now.");
    QString backLabel = QStringLiteral("Back to Sign In");

    bool operator==(const RegisterPlaceholderView &) const = default;
};

// Accounts are made on the mobile app; this page says so and leads back.
class RegisterPlaceholderModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RegisterPlaceholderView view READ view CONSTANT)

public:
    using ScreenModel::ScreenModel;

    RegisterPlaceholderView view() const { return {}; }

    // The back chevron and "Back to Sign In".
    Q_INVOKABLE void backToSignIn();
};
