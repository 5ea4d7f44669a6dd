#pragma once

#include "features/common/screen_model.h"
#include "features/common/row_list_model.h"
#include "features/rec_details/rec_details_view.h"
#include "models/device_summary.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of a recommendation detail page; `kind` ("sell", "store",
// "shift") picks the row of the kinds table the page shows and applies.
class RecDetailsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(rec_details::RecDetailsView view READ view NOTIFY viewChanged)
    Q_PROPERTY(RowListModelBase *controlRows READ controlRows CONSTANT)
    Q_PROPERTY(RowListModelBase *telemetryRows READ telemetryRows CONSTANT)

public:
    explicit RecDetailsModel(QObject *parent = nullptr);

    QString kind() const { return m_inputs.kind; }
    void setKind(const QString &kind);
    const rec_details::RecDetailsView &view() const { return m_view; }
    RowListModel<rec_details::KvRow> *controlRows() { return &m_controlRows; }
    RowListModel<rec_details::KvRow> *telemetryRows() { return &m_telemetryRows; }

    // Sends the control of the latest rebuild for its hub. On success the
    // summary feed restarts (even when the page has closed meanwhile) and
    // `applied` is emitted; a failure is told by a toast and leaves the page
    // as it was. Ignored while a request is in flight or nothing is shown.
    QCoro::Task<> applyAction();
    Q_INVOKABLE void apply();
    Q_INVOKABLE void applyFromKeyboard(bool autoRepeat);
    // Pops, or goes to /ai-recommendations when there is nothing to pop.
    Q_INVOKABLE void back();

signals:
    void kindChanged();
    void viewChanged();
    // The control went through; the page shows its confirmation.
    void applied();

private:
    void rebuild();
    void publish(rec_details::RecDetailsView next);

    rec_details::RecDetailsInputs m_inputs;

    rec_details::RecDetailsView m_view;
    RowListModel<rec_details::KvRow> m_controlRows;
    RowListModel<rec_details::KvRow> m_telemetryRows;
};
