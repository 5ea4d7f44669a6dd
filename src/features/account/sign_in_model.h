#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "features/common/screen_model.h"
#include "features/account/sign_in_view.h"

// The sign-in form: what is typed, the flags and messages, and the submit
// through the session. It lives as long as the screen, so switching layouts
// keeps all of it.
class SignInModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sign_in::SignInView view READ view NOTIFY viewChanged)

public:
    explicit SignInModel(QObject *parent = nullptr);

    const sign_in::SignInView &view() const { return m_view; }
    const sign_in::SignInForm &form() const { return m_form; }

    // Edits of the two fields; once submitted, each edit re-validates.
    Q_INVOKABLE void setEmail(const QString &email);
    Q_INVOKABLE void setPassword(const QString &password);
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
    // session's sign-in; /home on success, the friendly error otherwise.
    // Does nothing while a sign-in runs, and nothing after it when the
    // screen has closed.
    QCoro::Task<> runSubmit();

signals:
    void viewChanged();

private:
    // Applies one change of the form and announces the view if it changed.
    template<class F> void change(F edit);
    void rebuild();
    void publish(sign_in::SignInView next);
    static void remark(sign_in::SignInForm &form);

    sign_in::SignInForm m_form;
    sign_in::SignInView m_view = sign_in::buildView(m_form);
};
