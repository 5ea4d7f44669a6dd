#pragma once

#include "features/common/screen_model.h"
#include "features/consent/change_consent_view.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// View model of Change Consent: one switch that follows the hub's consent
// until the user touches it, and a single-flight save.
class ChangeConsentModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(consent::ChangeConsentView view READ view NOTIFY viewChanged)

public:
    static constexpr int kDoneMs = 900;

    explicit ChangeConsentModel(QObject *parent = nullptr);

    consent::ChangeConsentView view() const { return m_view; }

    // The user set the switch; ignored once the save went through.
    Q_INVOKABLE void toggle(bool on);
    // Space, Enter and Esc; a held key acts once.
    Q_INVOKABLE void toggleFromKeyboard(bool autoRepeat);
    Q_INVOKABLE void saveFromKeyboard(bool autoRepeat);
    // Sends the shown choice; ignored while a save runs, after one succeeded,
    // and while the choice is not known yet.
    Q_INVOKABLE void save();
    // Pops when there is a page to return to, otherwise goes to Consent & Privacy.
    Q_INVOKABLE void back();

signals:
    // Only when something shown changed.
    void viewChanged();

private:
    void rebuild();
    void publish(consent::ChangeConsentView next);
    QCoro::Task<> runSave(QString deviceId, bool allowed);

    consent::ChangeConsentInputs m_inputs;
    consent::ChangeConsentView m_view;
};
