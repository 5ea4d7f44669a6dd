#pragma once

#include "features/control/control_rules.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace control {

// Every text, figure and flag of the page; QML reads it as `control.view`.
struct ControlView
{
    Q_GADGET
    QML_VALUE_TYPE(controlView)
    Q_PROPERTY(QString brand MEMBER brand)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString deviceText MEMBER deviceText)
    Q_PROPERTY(QString surplusText MEMBER surplusText)
    Q_PROPERTY(QString updatedText MEMBER updatedText)
    Q_PROPERTY(bool autoOn MEMBER autoOn)
    Q_PROPERTY(bool manual MEMBER manual)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(int plan MEMBER planIndex)
    Q_PROPERTY(QStringList tabLabels MEMBER tabLabels)
    Q_PROPERTY(QStringList tabIcons MEMBER tabIcons)
    Q_PROPERTY(bool tabsEnabled MEMBER tabsEnabled)
    Q_PROPERTY(QString detailsTitle MEMBER detailsTitle)
    Q_PROPERTY(QString detailsSubtitle MEMBER detailsSubtitle)
    Q_PROPERTY(QString powerHeading MEMBER powerHeading)
    Q_PROPERTY(QString powerLabel MEMBER powerLabel)
    Q_PROPERTY(bool sliderEnabled MEMBER sliderEnabled)
    Q_PROPERTY(double sliderValue MEMBER sliderValue)
    Q_PROPERTY(QString gainLabel MEMBER gainLabel)
    Q_PROPERTY(QString chargeLabel MEMBER chargeLabel)
    Q_PROPERTY(QString remainingLabel MEMBER remainingLabel)
    Q_PROPERTY(QString commandText MEMBER commandText)
    Q_PROPERTY(QString timelineTitle MEMBER timelineTitle)
    Q_PROPERTY(QString timelineAge MEMBER timelineAge)
    Q_PROPERTY(QString confirmLabel MEMBER confirmLabel)
    Q_PROPERTY(bool confirmEnabled MEMBER confirmEnabled)
    Q_PROPERTY(bool modeEnabled MEMBER modeEnabled)
    Q_PROPERTY(QString modeTip MEMBER modeTip)
    Q_PROPERTY(QString noticeText MEMBER noticeText)

public:
    QString brand = QStringLiteral("KELVORA");
    QString title = QStringLiteral("Control");
    QString deviceText = QStringLiteral("Device: —");
    QString surplusText = QStringLiteral("+— W Surplus");
    QString updatedText = QStringLiteral("Updated —");

    bool autoOn = true;
    bool manual = false;
    bool busy = false;
    bool modeEnabled = true; // the switch and the mode tile
    QString modeTip;         // what both do, on hover and for screen readers

    int planIndex = 0;
    QStringList tabLabels{"SELL", "STORE", "SHIFT", "HOLD"};
    QStringList tabIcons{"bolt", "save", "swap_horiz", "pause"};
    bool tabsEnabled = false;

    QString detailsTitle;
    QString detailsSubtitle;
    QString powerHeading = QStringLiteral("Power");
    QString powerLabel;
    bool sliderEnabled = false;
    double sliderValue = 0; // what the slider shows: 0 while it is off
    QString gainLabel;
    QString chargeLabel;
    QString remainingLabel;
    QString commandText; // "pending", "applied", "not applied yet"; empty: none

    QString timelineTitle = QStringLiteral("Last: —");
    QString timelineAge; // "3m ago"; empty without one

    QString confirmLabel;
    bool confirmEnabled = false;

    // Over the controls: why they are unavailable (the connection, no hub),
    // else whether the hub is offline; empty while all is well.
    QString noticeText;

    bool operator==(const ControlView &) const = default;
};

ControlView buildView(const ControlInputs &inputs, const QDateTime &now);

} // namespace control
