#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "features/common/screen_model.h"
#include "features/account/splash_view.h"

// The splash: brand, session restore progress and the two ways in. It
// watches the session; a signed-in session moves on to /home by itself.
class SplashModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(splash::SplashView view READ view NOTIFY viewChanged)

public:
    explicit SplashModel(QObject *parent = nullptr);

    const splash::SplashView &view() const { return m_view; }

    Q_INVOKABLE void openSignIn();
    Q_INVOKABLE void openRegister();

signals:
    void viewChanged();

private:
    void rebuild();
    void publish(splash::SplashView next);
    void goHomeAfterThisFrame();

    splash::SplashInputs m_inputs;
    splash::SplashView m_view = splash::buildView(m_inputs);
};
