#pragma once

#include "features/common/screen_model.h"
#include "features/common/row_list_model.h"
#include "features/rewards/rewards_view.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the oracle and rewards page: the selected hub's oracle link
// and eKWH settlement, rebuilt from the hub and the two summary feeds on each
// change of any of them.
class RewardsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rewards::RewardsView view READ view NOTIFY viewChanged)
    Q_PROPERTY(RowListModelBase *linkRows READ linkRows CONSTANT)
    Q_PROPERTY(RowListModelBase *settlementRows READ settlementRows CONSTANT)

public:
    explicit RewardsModel(QObject *parent = nullptr);

    const rewards::RewardsView &view() const { return m_view; }
    RowListModel<rewards::InfoRow> *linkRows() { return &m_linkRows; }
    RowListModel<rewards::InfoRow> *settlementRows() { return &m_settlementRows; }

    // Retry, F5 and Ctrl+R: restarts the oracle feed alone (the summary feed
    // keeps its run). Ignored while a restart is still waiting for its answer.
    Q_INVOKABLE void refreshOracle();
    Q_INVOKABLE void openSale();
    // Puts the full text on the clipboard and says so.
    Q_INVOKABLE void copy(const QString &text);

signals:
    // Only when something shown changed: an equal poll draws nothing.
    void viewChanged();

private:
    void rebuild();
    void publish(rewards::RewardsView next);

    rewards::RewardsInputs m_inputs;
    QTimer m_ageTick; // runs only while an age is shown

    rewards::RewardsView m_view;
    RowListModel<rewards::InfoRow> m_linkRows;
    RowListModel<rewards::InfoRow> m_settlementRows;
};
