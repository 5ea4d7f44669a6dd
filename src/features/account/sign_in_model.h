#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

// What a submit reads once per run: the build's application key and the
// session's sign-in (trimmed e-mail, password as typed); the sign-in
// completes when the session is open and throws the failure otherwise.
struct SignInServices
{
    QString appKey;
    std::function<QCoro::Task<>(QString email, QString password)> signIn;
};

// The sign-in form: typed values, flags, messages and both layouts' sizes.
// It lives as long as the screen, so switching layouts keeps all of it.
class SignInModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Window size, fed by the screen.
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY layoutChanged)
    Q_PROPERTY(qreal topGap READ topGap NOTIFY layoutChanged)
    Q_PROPERTY(qreal pillWidth READ pillWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY layoutChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY buttonLabelChanged)

    // Form state.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool submitted READ submitted NOTIFY submittedChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The form's own mark on each input (set by a submit, then on every change).
    Q_PROPERTY(QString emailMark READ emailMark NOTIFY marksChanged)
    Q_PROPERTY(QString passwordMark READ passwordMark NOTIFY marksChanged)
    // The glow fields' error lines (red rim); they follow text changes once submitted.
    Q_PROPERTY(QString emailGlowError READ emailGlowError NOTIFY marksChanged)
    Q_PROPERTY(QString passwordGlowError READ passwordGlowError NOTIFY marksChanged)

    // Texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString cardTitle READ cardTitle CONSTANT)
    Q_PROPERTY(QString cardSubtitle READ cardSubtitle CONSTANT)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString emailHint READ emailHint CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString forgotLabel READ forgotLabel CONSTANT)
    Q_PROPERTY(QString registerPrompt READ registerPrompt CONSTANT)
    Q_PROPERTY(QString registerLabel READ registerLabel CONSTANT)
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(QString paragraph READ paragraph CONSTANT)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QString footnote READ footnote CONSTANT)
    Q_PROPERTY(QString showPasswordTip READ showPasswordTip NOTIFY obscuredChanged)

public:
    explicit SignInModel(QObject *parent = nullptr);

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    qreal windowHeight() const { return m_windowHeight; }
    void setWindowHeight(qreal height);
    bool wide() const;
    qreal scale() const;
    qreal topGap() const;
    qreal pillWidth() const;
    QString passwordHint() const;
    QString buttonLabel() const;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool submitted() const { return m_submitted; }
    bool obscured() const { return m_obscured; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QString emailMark() const { return m_emailMark; }
    QString passwordMark() const { return m_passwordMark; }
    QString emailGlowError() const { return m_emailGlowError; }
    QString passwordGlowError() const { return m_passwordGlowError; }

    QString title() const { return QStringLiteral("Sign In"); }
    QString cardTitle() const { return QStringLiteral("Sign in"); }
    QString cardSubtitle() const { return QStringLiteral("Use your Kelvora account to open the desktop console."); }
    QString emailLabel() const { return QStringLiteral("Email Address"); }
    QString emailHint() const { return QStringLiteral("Enter your email"); }
    QString passwordLabel() const { return QStringLiteral("Password"); }
    QString forgotLabel() const { return QStringLiteral("Forgot password?"); }
    QString registerPrompt() const { return QStringLiteral("Don't have an account? "); }
    QString registerLabel() const { return QStringLiteral("Register"); }
    QString headline() const { return QStringLiteral("Energy intelligence,\nready for desktop."); }
    QString paragraph() const;
    QVariantList chips() const;
    QString footnote() const;
    QString showPasswordTip() const;

    // The sign-in button: runs a submit unless one is running.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void toggleObscured();
    // Pops when there is a page below, otherwise goes to /splash.
    Q_INVOKABLE void back();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void openRegister();

    // First steps of a submit: marks the form submitted, clears the error
    // line and validates both fields. True when the form is valid.
    bool beginSubmit();
    // A whole submit: the steps above, the application key check, then the
    // sign-in; /home on success, the friendly error otherwise. Does nothing
    // while a sign-in runs, and nothing after it when the screen has closed.
    QCoro::Task<> submitWith(SignInServices services);

signals:
    void layoutChanged();
    void buttonLabelChanged();
    void emailChanged();
    void passwordChanged();
    void submittedChanged();
    void obscuredChanged();
    void loadingChanged();
    void errorTextChanged();
    void marksChanged();

private:
    void setErrorText(const QString &text);
    void setLoading(bool loading);
    void remark();

    qreal m_windowWidth = 390;
    qreal m_windowHeight = 844;
    QString m_email;
    QString m_password;
    bool m_submitted = false;
    bool m_obscured = true;
    bool m_loading = false;
    QString m_errorText;
    QString m_emailMark;
    QString m_passwordMark;
    QString m_emailGlowError;
    QString m_passwordGlowError;
};
