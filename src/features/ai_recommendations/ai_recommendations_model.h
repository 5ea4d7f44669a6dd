#pragma once

#include "features/common/screen_model.h"
#include "features/ai_recommendations/ai_recommendations_view.h"
#include "features/common/row_list_model.h"
#include "models/device_summary.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the recommendations page: the three cards worked out from
// the selected hub's latest telemetry, rebuilt on every change of the hub,
// the summary or the consent lock.
class AiRecommendationsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ai_recommendations::AiRecommendationsView view READ view NOTIFY viewChanged)
    Q_PROPERTY(RowListModelBase *cards READ cards CONSTANT)

public:
    explicit AiRecommendationsModel(QObject *parent = nullptr);

    const ai_recommendations::AiRecommendationsView &view() const { return m_view; }
    RowListModel<ai_recommendations::RecommendationCard> *cards() { return &m_cards; }

    // Goes to the detail page of a card: "sell", "store" or "shift".
    Q_INVOKABLE void openDetails(const QString &kind);
    Q_INVOKABLE void openConsent();
    // Pops, or goes to /home when there is nothing to pop.
    Q_INVOKABLE void back();

signals:
    void viewChanged();

private:
    void rebuild();
    void publish(ai_recommendations::AiRecommendationsView next);

    ai_recommendations::AiRecommendationsInputs m_inputs;

    ai_recommendations::AiRecommendationsView m_view;
    RowListModel<ai_recommendations::RecommendationCard> m_cards;
};
