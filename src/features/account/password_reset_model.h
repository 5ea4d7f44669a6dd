#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "features/common/screen_model.h"
#include "features/account/password_reset_view.h"

// The password reset card: both modes (ask for the e-mail, set the new
// password with the token) and the completed state.
class PasswordResetModel : public ScreenModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // Route arguments, read once when the screen is created.
    Q_PROPERTY(bool startInTokenMode MEMBER m_startInTokenMode)
    Q_PROPERTY(QString tokenArgument MEMBER m_tokenArgument)

    Q_PROPERTY(password_reset::ResetView view READ view NOTIFY viewChanged)

public:
    explicit PasswordResetModel(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    void setStartInTokenMode(bool on) { m_startInTokenMode = on; }
    void setTokenArgument(const QString &token) { m_tokenArgument = token; }
    // Sets the fields and the mode from the route arguments.
    void applyArguments();

    const password_reset::ResetView &view() const { return m_view; }

    Q_INVOKABLE void setEmail(const QString &value);
    Q_INVOKABLE void setToken(const QString &value);
    Q_INVOKABLE void setNewPassword(const QString &value);
    Q_INVOKABLE void setConfirmPassword(const QString &value);

    // The main button: the mode's action, nothing while busy.
    Q_INVOKABLE void submit();
    // "Need a new email?" / "Already have a reset token?": flips the mode,
    // clears the notice and the error, keeps every typed value.
    Q_INVOKABLE void switchMode();
    // The back arrow and "Back to Sign In".
    Q_INVOKABLE void backToSignIn();

    // "Send Reset Email": checks, then asks for the e-mail with the trimmed
    // address; on success token mode with a notice, otherwise the friendly error.
    QCoro::Task<> requestEmail();
    // "Change Password": checks, then sends the trimmed token and both
    // passwords as typed; on success the completed state.
    QCoro::Task<> resetPassword();

signals:
    void viewChanged();

private:
    // Applies one change of the card and announces the view if it changed.
    template<class F> void change(F edit);
    // Clears what the last request said; the app-key problem, if any.
    QString beginRequest();
    void rebuild();
    void publish(password_reset::ResetView next);
    // The failure's message, or the success's state, once a request ended.
    template<class Request, class Succeed> QCoro::Task<> send(QString problem, Request request, Succeed succeed);

    bool m_startInTokenMode = false;
    QString m_tokenArgument;
    password_reset::ResetForm m_form;
    password_reset::ResetView m_view = password_reset::buildView(m_form);
};
