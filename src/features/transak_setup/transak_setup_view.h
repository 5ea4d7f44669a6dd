#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace transak_setup {

// What the setup page holds while it is open; nothing of it is kept or sent.
struct SetupState
{
    Q_GADGET
    QML_VALUE_TYPE(transakSetupState)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString country MEMBER country)
    Q_PROPERTY(bool connecting MEMBER connecting)
    Q_PROPERTY(bool walletConnected MEMBER walletConnected)
    Q_PROPERTY(bool settingUp MEMBER settingUp)

public:
    QString email;
    QString country = QStringLiteral("United States");
    bool connecting = false;
    bool walletConnected = false;
    bool settingUp = false; // the waiting dialog is up

    bool operator==(const SetupState &) const = default;
};

// The countries offered, in the order shown.
const QStringList &countries();

// Every text and flag of the setup page; QML reads it as `setup.view`.
struct TransakSetupView
{
    Q_GADGET
    QML_VALUE_TYPE(transakSetupView)
    Q_PROPERTY(transak_setup::SetupState form MEMBER form)
    Q_PROPERTY(int countryIndex MEMBER countryIndex)
    Q_PROPERTY(QStringList countries MEMBER countries)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString intro MEMBER intro)
    Q_PROPERTY(QString connectLabel MEMBER connectLabel)
    Q_PROPERTY(QString emailLabel MEMBER emailLabel)
    Q_PROPERTY(QString emailHint MEMBER emailHint)
    Q_PROPERTY(QString countryLabel MEMBER countryLabel)
    Q_PROPERTY(QString setupLabel MEMBER setupLabel)
    Q_PROPERTY(QString whyLabel MEMBER whyLabel)
    Q_PROPERTY(QString terms MEMBER terms)

public:
    SetupState form; // what is typed and chosen, as it stands
    int countryIndex = 0;
    QStringList countries;

    // Fixed wording.
    QString title = QStringLiteral("Setup Transak Account");
    QString heading = QStringLiteral("Securely sell KVT for fiat");
    QString intro = QStringLiteral(
        "Kelvora uses Transak to process KVT-to-fiat conversions. To continue, set up your Transak account.");
    QString connectLabel = QStringLiteral("Connect Wallet");
    QString emailLabel = QStringLiteral("Email Address (optional)");
    QString emailHint = QStringLiteral("Enter your email");
    QString countryLabel = QStringLiteral("Select Country:");
    QString setupLabel = QStringLiteral("Set Up with Transak");
    QString whyLabel = QStringLiteral("Why Transak?");
    QString terms = QStringLiteral("By proceeding, you agree to Transak's Terms of Use.");

    bool operator==(const TransakSetupView &) const = default;
};

TransakSetupView buildView(const SetupState &state);

} // namespace transak_setup
