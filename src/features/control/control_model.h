#pragma once

#include "features/common/screen_model.h"
#include "features/control/control_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// View model of the control screen: the hub's mode (followed until the user
// sets it), the plan, the power fraction and the plan details, and the two
// requests. One request at a time: while one runs every control is off.
class ControlModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(control::ControlView view READ view NOTIFY viewChanged)

public:
    explicit ControlModel(QObject *parent = nullptr);

    const control::ControlView &view() const { return m_view; }

    // The user set the switch (or tapped the mode tile): sends the mode at
    // once. Ignored while a request runs; refused with a toast without a hub.
    Q_INVOKABLE void setAuto(bool on);
    Q_INVOKABLE void toggleAuto() { setAuto(!m_view.autoOn); }
    // Manual mode only; no request.
    Q_INVOKABLE void choosePlan(int index);
    // The user moved the slider; no request.
    Q_INVOKABLE void movePower(double value);
    // Arrow keys: the slider by `delta`, within 0..1.
    Q_INVOKABLE void nudgePower(double delta);
    // Sends the plan and power fraction when confirming is possible.
    Q_INVOKABLE void confirm();

    QCoro::Task<> submitAuto(bool on);
    QCoro::Task<> submitManualConfirm();

signals:
    // Only when something shown changed.
    void viewChanged();
    // A request went through: show the thumbs-up with this text.
    void thumbsUp(const QString &text);

private:
    void rebuild();
    void publish(control::ControlView next);
    // A sent command is applied once a newer summary shows it, and not
    // applied when its wait ran out.
    void settleCommand();
    // Says so when no hub is selected.
    bool hubChosen() const;
    // Sends with the page busy and tracks what went through: the failure as
    // shown, empty on success; none when the page closed meanwhile.
    QCoro::Task<std::optional<QString>> send(QJsonObject request);
    // After a success: watch the summaries for the change.
    void trackCommand(const QJsonObject &sent);

    control::ControlInputs m_inputs;
    control::ControlView m_view;
    QString m_hub;
    quint64 m_summarySerial = 0;
    // The last change sent, and from which summary on it may show.
    QJsonObject m_sent;
    quint64 m_sentSerial = 0;
    QTimer m_commandTimeout;
};
