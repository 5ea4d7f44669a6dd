#pragma once

#include "features/common/shown_summary.h"
#include "features/rec_details/rec_details_logic.h"
#include "models/device_summary.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace rec_details {

// A label at the left, its value at the right.
struct KvRow
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString label;
    QString value;

    bool operator==(const KvRow &) const = default;
};

// Everything a detail page shows for one rebuild.
struct RecDetailsView
{
    Q_GADGET
    QML_VALUE_TYPE(recDetailsView)
    Q_PROPERTY(int page READ pageNumber)
    Q_PROPERTY(bool noDevice MEMBER noDevice)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(bool figures MEMBER figures)
    Q_PROPERTY(QString noticeText MEMBER noticeText)
    Q_PROPERTY(QString actionWord MEMBER actionWord)
    Q_PROPERTY(QString why MEMBER why)
    Q_PROPERTY(bool controlEmpty MEMBER controlEmpty)
    Q_PROPERTY(QString adviceNote MEMBER adviceNote)
    Q_PROPERTY(bool applying MEMBER applying)
    Q_PROPERTY(bool canApply MEMBER canApply)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(QString whyLabel MEMBER whyLabel)
    Q_PROPERTY(QString controlLabel MEMBER controlLabel)
    Q_PROPERTY(QString telemetryLabel MEMBER telemetryLabel)
    Q_PROPERTY(QString backLabel MEMBER backLabel)
    Q_PROPERTY(QString applyLabel MEMBER applyLabel)
    Q_PROPERTY(QString loadingText MEMBER loadingText)
    Q_PROPERTY(QString noDeviceText MEMBER noDeviceText)
    Q_PROPERTY(QString dashText MEMBER dashText)
    Q_PROPERTY(QString dialogTitle MEMBER dialogTitle)
    Q_PROPERTY(QString dialogMessage MEMBER dialogMessage)
    Q_PROPERTY(QString dialogButton MEMBER dialogButton)

public:
    LoadState::Value page = LoadState::Loading;
    bool noDevice = false; // data, but no hub id or no summary
    QString errorMessage;  // the user's words for the failure, for LoadState::Error
    bool figures = false;  // the details are shown: with data, or kept as last known after a failure
    QString noticeText;    // over details kept after a failure: "Last known figures from 14:02"
    QString actionWord;
    QString why;
    QList<KvRow> controlRows;   // shown through the model's list
    QList<KvRow> telemetryRows; // shown through the model's list
    bool controlEmpty = false;
    QString adviceNote; // above the control rows when they are the AI's advice; empty: none
    bool applying = false;
    bool canApply = false; // the details are current and nothing is in flight

    // What "Apply Action" sends, as of this rebuild.
    QString deviceId;
    QJsonObject control;

    // Fixed wording.
    QString actionLabel = QStringLiteral("Action");
    QString whyLabel = QStringLiteral("Why");
    QString controlLabel = QStringLiteral("Control Payload");
    QString telemetryLabel = QStringLiteral("Current Telemetry");
    QString backLabel = QStringLiteral("Back");
    QString applyLabel = QStringLiteral("Apply Action");
    QString loadingText = QStringLiteral("Loading…");
    QString noDeviceText = QStringLiteral("No device selected");
    QString dashText = QStringLiteral("—");
    QString dialogTitle = QStringLiteral("Action applied");
    QString dialogMessage = QStringLiteral("Your device will pick this up on the next sync.");
    QString dialogButton = QStringLiteral("OK");

    int pageNumber() const { return page; }

    bool operator==(const RecDetailsView &) const = default;
};

struct RecDetailsInputs
{
    QString kind; // the route's; an unknown kind is shown as a page with no hub
    ShownSummary shown;
    bool applying = false;
};

RecDetailsView buildView(const RecDetailsInputs &in, const QDateTime &now);

} // namespace rec_details
