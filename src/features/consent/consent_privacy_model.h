#pragma once

#include "features/common/screen_model.h"
#include "features/consent/consent_privacy_view.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of Consent & Privacy: the hub's consent as the summary feed
// reports it, rebuilt on every change of it; and the page's two ways out.
class ConsentPrivacyModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(consent::ConsentPrivacyView view READ view NOTIFY viewChanged)

public:
    explicit ConsentPrivacyModel(QObject *parent = nullptr);

    consent::ConsentPrivacyView view() const { return m_view; }

    // Pops when there is a page to return to, otherwise goes home.
    Q_INVOKABLE void back();
    Q_INVOKABLE void changeConsent();

signals:
    // Only when something shown changed.
    void viewChanged();

private:
    void rebuild();
    void publish(consent::ConsentPrivacyView next);

    consent::ConsentPrivacyInputs m_inputs;
    consent::ConsentPrivacyView m_view;
};
