#pragma once

#include "features/common/screen_model.h"
#include "features/common/row_list_model.h"
#include "features/settings/settings_view.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// View model of the settings screen: the local preferences with their
// controls, the last poll's latency, consent, the hub's network settings,
// the placeholder dialogs and sign-out. Both cards start collapsed.
class SettingsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(settings::SettingsView view READ view NOTIFY viewChanged)
    Q_PROPERTY(RowListModelBase *pollingOptions READ pollingOptions CONSTANT)
    Q_PROPERTY(RowListModelBase *autonomyOptions READ autonomyOptions CONSTANT)

public:
    explicit SettingsModel(QObject *parent = nullptr);

    const settings::SettingsView &view() const { return m_view; }
    RowListModel<settings::PollingOption> *pollingOptions() { return &m_pollingOptions; }
    RowListModel<settings::AutonomyOption> *autonomyOptions() { return &m_autonomyOptions; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleAiCard();
    Q_INVOKABLE void toggleNetworkCard();

    Q_INVOKABLE void setPollingSeconds(int seconds);
    // The interval of that row of the polling sheet; out of range changes nothing.
    Q_INVOKABLE void choosePollingOption(int index);
    Q_INVOKABLE void setOfflineMode(bool offline);
    Q_INVOKABLE void setKeepInTray(bool keep);
    Q_INVOKABLE void setNotifications(bool on);
    Q_INVOKABLE void setAiEnabled(bool enabled);
    // The level by its index; an index out of range changes nothing.
    Q_INVOKABLE void setAutonomyLevel(int level);
    // Flips the mode, then tells which way it went.
    Q_INVOKABLE void toggleAdvancedMode();

    Q_INVOKABLE void openConsent();
    // Writes the diagnostics bundle (a zip) to the chosen file; a toast
    // tells where it went or why not. A press while it runs is ignored.
    Q_INVOKABLE void exportLogs(const QUrl &file);
    // Where the file chooser starts: the documents folder and a dated name.
    Q_INVOKABLE QUrl suggestedLogFile() const;
    Q_INVOKABLE void showSupport();
    Q_INVOKABLE void showPrivacy();
    // The latest summary as received, for the raw payload dialog.
    Q_INVOKABLE void showRawPayload();
    Q_INVOKABLE void copy(const QString &text);
    // The latency simulation switch changes nothing; it only tells so.
    Q_INVOKABLE void simulateLatencyToggled();

    // Closes the session, then goes to /signin whether or not the stored
    // token could be removed (a toast says when it could not). A press
    // while it runs is ignored.
    QCoro::Task<> signOut();
    Q_INVOKABLE void requestSignOut();

    // Empties this computer's energy history of the signed-in account (the
    // page asked first); a toast tells the outcome. A press while it runs
    // is ignored.
    QCoro::Task<> deleteLocalHistory();
    Q_INVOKABLE void requestDeleteLocalHistory();

signals:
    // Only when something shown changed.
    void viewChanged();
    void dialogRequested(const QString &title, const QString &message);
    void rawPayloadReady(const QString &text);

private:
    void rebuild();
    void publish(settings::SettingsPage next);
    void tell(const settings::DialogText &dialog);
    QCoro::Task<> writeDiagnostics(QString path);

    settings::SettingsInputs m_inputs;
    settings::SettingsView m_view;
    RowListModel<settings::PollingOption> m_pollingOptions;
    RowListModel<settings::AutonomyOption> m_autonomyOptions;
};
