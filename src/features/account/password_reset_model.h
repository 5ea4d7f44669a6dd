#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

class AuthRepository;

// What the card's two actions read once per run: the build's application
// key and the account API.
struct PasswordResetServices
{
    QString appKey;
    std::shared_ptr<const AuthRepository> repository;
};

// The password reset card: both modes (ask for the e-mail, set the new
// password with the token), the completed state and both layouts' sizes.
class PasswordResetModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // Route arguments, read once when the screen is created.
    Q_PROPERTY(bool startInTokenMode READ startInTokenMode WRITE setStartInTokenMode)
    Q_PROPERTY(QString tokenArgument READ tokenArgument WRITE setTokenArgument)

    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    // Scale of the card (and of the headline in the wide layout).
    Q_PROPERTY(qreal scale READ scale NOTIFY layoutChanged)

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(bool tokenMode READ tokenMode NOTIFY tokenModeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)

    Q_PROPERTY(QString title READ title NOTIFY tokenModeChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY tokenModeChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY buttonLabelChanged)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY tokenModeChanged)
    Q_PROPERTY(QString completeMessage READ completeMessage NOTIFY noticeChanged)

    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(QString heroText READ heroText CONSTANT)
    Q_PROPERTY(QString tokenLabel READ tokenLabel CONSTANT)
    Q_PROPERTY(QString tokenHint READ tokenHint CONSTANT)
    Q_PROPERTY(QString newPasswordLabel READ newPasswordLabel CONSTANT)
    Q_PROPERTY(QString newPasswordHint READ newPasswordHint CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString confirmHint READ confirmHint CONSTANT)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString emailHint READ emailHint CONSTANT)
    Q_PROPERTY(QString completeTitle READ completeTitle CONSTANT)
    Q_PROPERTY(QString backToSignInLabel READ backToSignInLabel CONSTANT)

public:
    explicit PasswordResetModel(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    bool startInTokenMode() const { return m_startInTokenMode; }
    void setStartInTokenMode(bool on) { m_startInTokenMode = on; }
    QString tokenArgument() const { return m_tokenArgument; }
    void setTokenArgument(const QString &token) { m_tokenArgument = token; }
    // Sets the fields and the mode from the route arguments.
    void applyArguments();

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    bool wide() const;
    qreal scale() const;

    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString token() const { return m_token; }
    void setToken(const QString &value);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &value);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &value);
    bool tokenMode() const { return m_tokenMode; }
    bool busy() const { return m_busy; }
    QString notice() const { return m_notice; }
    QString error() const { return m_error; }
    bool completed() const { return m_completed; }

    QString title() const;
    QString subtitle() const;
    QString buttonLabel() const;
    QString switchLabel() const;
    QString completeMessage() const;

    QString headline() const { return QStringLiteral("Account recovery,\nwithout the drama."); }
    QString heroText() const;
    QString tokenLabel() const { return QStringLiteral("Reset Token"); }
    QString tokenHint() const { return QStringLiteral("Paste reset token"); }
    QString newPasswordLabel() const { return QStringLiteral("New Password"); }
    QString newPasswordHint() const { return QStringLiteral("At least 8 characters"); }
    QString confirmLabel() const { return QStringLiteral("Confirm Password"); }
    QString confirmHint() const { return QStringLiteral("Repeat new password"); }
    QString emailLabel() const { return QStringLiteral("Email Address"); }
    QString emailHint() const { return QStringLiteral("Enter your email"); }
    QString completeTitle() const { return QStringLiteral("Password updated"); }
    QString backToSignInLabel() const { return QStringLiteral("Back to Sign In"); }

    // The main button: the mode's action, nothing while busy.
    Q_INVOKABLE void submit();
    // "Need a new email?" / "Already have a reset token?": flips the mode,
    // clears the notice and the error, keeps every typed value.
    Q_INVOKABLE void switchMode();
    // The back arrow and "Back to Sign In".
    Q_INVOKABLE void backToSignIn();

    // "Send Reset Email": checks, then asks for the e-mail with the trimmed
    // address; on success token mode with a notice, otherwise the friendly error.
    QCoro::Task<> requestEmail(PasswordResetServices services);
    // "Change Password": checks, then sends the trimmed token and both
    // passwords as typed; on success the completed state.
    QCoro::Task<> resetPassword(PasswordResetServices services);

signals:
    void layoutChanged();
    void emailChanged();
    void tokenChanged();
    void newPasswordChanged();
    void confirmPasswordChanged();
    void tokenModeChanged();
    void busyChanged();
    void noticeChanged();
    void errorChanged();
    void completedChanged();
    void buttonLabelChanged();

private:
    void setTokenMode(bool on);
    void setBusy(bool on);
    void setNotice(const QString &text);
    void setError(const QString &text);
    void setCompleted(bool on);

    bool m_startInTokenMode = false;
    QString m_tokenArgument;
    qreal m_windowWidth = 390;

    QString m_email;
    QString m_token;
    QString m_newPassword;
    QString m_confirmPassword;
    bool m_tokenMode = false;
    bool m_busy = false;
    QString m_notice;
    QString m_error;
    bool m_completed = false;
};
