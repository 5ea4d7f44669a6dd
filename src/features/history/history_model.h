#pragma once

#include "features/common/row_list_model.h"
#include "features/common/screen_model.h"
#include "features/history/history_view.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class HistoryStore;

// View model of the energy history page: the signed-in account's history
// of the selected hub, one period at a time, read from the history file off
// the window's thread.
class HistoryModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(history::HistoryView view READ view NOTIFY viewChanged)
    Q_PROPERTY(RowListModelBase *bars READ bars CONSTANT)

public:
    explicit HistoryModel(QObject *parent = nullptr);

    const history::HistoryView &view() const { return m_view; }
    RowListModel<history::HistoryBar> *bars() { return &m_bars; }

    // 0 day, 1 week, 2 month.
    Q_INVOKABLE void setSpan(int span);
    // -1 the period before, +1 the one after (never past today).
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void showToday();
    // A day as "YYYY-MM-DD" (the day of a bar, or typed); false when it is
    // no date or lies after today.
    Q_INVOKABLE bool showDate(const QString &text);
    // F5: the shown period read again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setPlotSize(qreal width, qreal height);
    Q_INVOKABLE void toggle(const QString &key);
    // Writes the shown period's samples to the chosen file; a toast tells
    // the outcome. Ignored while a load or an export runs.
    Q_INVOKABLE void exportCsv(const QUrl &file);
    Q_INVOKABLE void back();

    // The load of the shown period, for tests.
    QCoro::Task<void> load();

signals:
    void viewChanged();

private:
    void rebuild();
    void publish(history::HistoryPage next);
    // Forgets what was loaded and reads the period again.
    bool storeIsOff() const;
    void reload();

    history::HistoryInputs m_inputs;
    std::optional<HistoryKey> m_key;
    std::shared_ptr<HistoryStore> m_store;
    quint64 m_loads = 0;
    bool m_exporting = false;

    history::HistoryView m_view;
    RowListModel<history::HistoryBar> m_bars;
};
