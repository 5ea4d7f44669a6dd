#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Rules and view of the sign-in form, free of any screen so every case can
// be tested. Sizes and the breakpoint between the narrow and the wide
// layout are QML's; the texts of both layouts are here.
namespace sign_in {

// Trimmed address: empty -> "Email is required"; not local@domain.tld with no
// blanks or extra "@" -> "Enter a valid email"; otherwise empty (valid).
QString validateEmail(const QString &value);
// The password as typed (blanks count): empty -> "Password is required";
// 1..5 characters -> "Password must be at least 6 characters"; else empty.
QString validatePassword(const QString &value);

// The message for a failed sign-in, found by searching the error's text form
// for known codes in a fixed order; the first match wins.
QString friendlyError(const QString &errorText);

// Shown when the build carries no application key; nothing is sent then.
QString missingAppKeyMessage();

// Shown when sign-in opened because the server ended the session.
QString sessionEndedMessage();

// Button label while a sign-in runs; the two layouts spell the ellipsis differently.
QString busyLabel(bool wide);

// What the user has typed and what the form has said about it.
struct SignInForm
{
    Q_GADGET
    QML_VALUE_TYPE(signInForm)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString password MEMBER password)
    Q_PROPERTY(bool submitted MEMBER submitted)
    Q_PROPERTY(bool obscured MEMBER obscured)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(QString errorText MEMBER errorText)
    Q_PROPERTY(QString emailMark MEMBER emailMark)
    Q_PROPERTY(QString passwordMark MEMBER passwordMark)
    Q_PROPERTY(QString emailGlowError MEMBER emailGlowError)
    Q_PROPERTY(QString passwordGlowError MEMBER passwordGlowError)

public:
    QString email;
    QString password;
    bool submitted = false;
    bool obscured = true;
    bool loading = false;
    QString errorText;
    // The form's own mark on each input (set by a submit, then on every change).
    QString emailMark;
    QString passwordMark;
    // The glow fields' error lines (red rim); they follow text changes once submitted.
    QString emailGlowError;
    QString passwordGlowError;

    bool operator==(const SignInForm &) const = default;
};

// Everything the form shows; QML reads it as `model.view`.
struct SignInView
{
    Q_GADGET
    QML_VALUE_TYPE(signInView)
    Q_PROPERTY(sign_in::SignInForm form MEMBER form)
    Q_PROPERTY(QString buttonLabel MEMBER buttonLabel)
    Q_PROPERTY(QString wideButtonLabel MEMBER wideButtonLabel)
    Q_PROPERTY(QString passwordHint MEMBER passwordHint)
    Q_PROPERTY(QString widePasswordHint MEMBER widePasswordHint)
    Q_PROPERTY(QString showPasswordTip MEMBER showPasswordTip)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString cardTitle MEMBER cardTitle)
    Q_PROPERTY(QString cardSubtitle MEMBER cardSubtitle)
    Q_PROPERTY(QString emailLabel MEMBER emailLabel)
    Q_PROPERTY(QString emailHint MEMBER emailHint)
    Q_PROPERTY(QString passwordLabel MEMBER passwordLabel)
    Q_PROPERTY(QString forgotLabel MEMBER forgotLabel)
    Q_PROPERTY(QString registerPrompt MEMBER registerPrompt)
    Q_PROPERTY(QString registerLabel MEMBER registerLabel)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString paragraph MEMBER paragraph)
    Q_PROPERTY(QVariantList chips MEMBER chips)
    Q_PROPERTY(QString footnote MEMBER footnote)

public:
    SignInForm form; // what is typed, as typed

    // The sign-in button of the narrow and of the wide layout.
    QString buttonLabel;
    QString wideButtonLabel;
    // The password field's hint in the narrow and in the wide layout.
    QString passwordHint = passwordHintFor(false);
    QString widePasswordHint = passwordHintFor(true);
    QString showPasswordTip;

    QString title = QStringLiteral("Sign In");
    QString cardTitle = QStringLiteral("Sign in");
    QString cardSubtitle = QStringLiteral("Use your Kelvora account to open the desktop console.");
    QString emailLabel = QStringLiteral("Email Address");
    QString emailHint = QStringLiteral("Enter your email");
    QString passwordLabel = QStringLiteral("Password");
    QString forgotLabel = QStringLiteral("Forgot password?");
    QString registerPrompt = QStringLiteral("Don't have an account? ");
    QString registerLabel = QStringLiteral("Register");
    QString headline = QStringLiteral("Energy intelligence,\nready for desktop.");
    QString paragraph = QStringLiteral("Monitor live device state, control optimization, review rewards, and "
                                       "configure LAN inverter paths from a dedicated Kelvora console.");
    // The wide layout's three chips: {"icon", "label"} each.
    QVariantList chips = introChips();
    QString footnote = QStringLiteral(
        "BLE / QR onboarding stays mobile-only. Desktop is your post-login command center.");

    bool operator==(const SignInView &) const = default;

private:
    static QString passwordHintFor(bool wide);
    static QVariantList introChips();
};

SignInView buildView(const SignInForm &form);

} // namespace sign_in
