#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace splash {

// What the splash shows for the session cell's value, with its fixed
// wording; QML reads it as `model.view`. Where things sit is QML's business.
struct SplashView
{
    Q_GADGET
    QML_VALUE_TYPE(splashView)
    Q_PROPERTY(bool restoring MEMBER restoring)
    Q_PROPERTY(bool signedIn MEMBER signedIn)
    Q_PROPERTY(bool showEntryButtons MEMBER showEntryButtons)
    Q_PROPERTY(QString brand MEMBER brand)
    Q_PROPERTY(QString tagline MEMBER tagline)
    Q_PROPERTY(QString restoringText MEMBER restoringText)
    Q_PROPERTY(QString signInLabel MEMBER signInLabel)
    Q_PROPERTY(QString registerLabel MEMBER registerLabel)
    Q_PROPERTY(QString footer MEMBER footer)

public:
    bool restoring = false;        // the cell is loading
    bool signedIn = false;         // a session with a token and an account
    bool showEntryButtons = false; // a value is there and it is not signed in

    QString brand = QStringLiteral("KELVORA");
    QString tagline = QStringLiteral("SOLAR \u00B7 STORAGE \u00B7 GRID\nONE HUB, ONE CONSOLE");
    QString restoringText = QStringLiteral("Restoring session...");
    QString signInLabel = QStringLiteral("Sign In");
    QString registerLabel = QStringLiteral("Register");
    QString footer = QStringLiteral("AI - IOT - MULTI-ROLLUP BLOCKCHAIN");

    bool operator==(const SplashView &) const = default;
};

// The session cell as the splash reads it.
struct SplashInputs
{
    bool loading = true;
    bool hasValue = false;
    bool authenticated = false;
};

SplashView buildView(const SplashInputs &in);

} // namespace splash
