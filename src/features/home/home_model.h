#pragma once

#include "features/common/screen_model.h"
#include "features/common/row_list_model.h"
#include "features/home/home_view.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the home dashboard: the page's view, rebuilt from the
// selected hub and the two summary feeds on each change of any of them, and
// the page's actions.
class HomeModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(home::HomeView view READ view NOTIFY viewChanged)
    // The four metric cards, patched in place.
    Q_PROPERTY(RowListModelBase *cards READ cards CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    static constexpr int kRefreshSpinnerMs = 120;

    explicit HomeModel(QObject *parent = nullptr);

    const home::HomeView &view() const { return m_view; }
    RowListModel<home::MetricCard> *cards() { return &m_cards; }
    bool refreshing() const { return m_refreshing; }

    // Pull-to-refresh: restarts the summary feed (not the oracle feed) and
    // ends the spinner 120 ms later without waiting for the new summary.
    Q_INVOKABLE void refresh();
    // F5 / Ctrl+R: a refresh, unless one is still running.
    Q_INVOKABLE void refreshFromKeyboard();
    Q_INVOKABLE void openDevicePicker();
    Q_INVOKABLE void openConsent();
    Q_INVOKABLE void openRecommendations();

signals:
    // Only when something shown changed: an equal poll draws nothing.
    void viewChanged();
    void refreshingChanged();

private:
    void rebuild();
    void publish(home::HomeView next);
    QCoro::Task<> runRefresh();

    home::HomeInputs m_inputs;

    home::HomeView m_view;
    RowListModel<home::MetricCard> m_cards;
    bool m_refreshing = false;
    quint64 m_refreshGeneration = 0;
};
