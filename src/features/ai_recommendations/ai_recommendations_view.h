#pragma once

#include "features/common/shown_summary.h"
#include "models/device_summary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ai_recommendations {

// One recommendation card; a row of AiRecommendationsModel.cards.
struct RecommendationCard
{
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSuffix MEMBER titleSuffix)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString basis MEMBER basis)

public:
    QString kind; // "sell", "store", "shift": the detail page it opens
    QString icon; // file name under ui/icons
    QString title;
    QString titleSuffix;
    QString description;
    QString basis; // the figure the card rests on; empty: none

    bool operator==(const RecommendationCard &) const = default;
};

// Everything the recommendations page shows for one rebuild.
struct AiRecommendationsView
{
    Q_GADGET
    QML_VALUE_TYPE(aiRecommendationsView)
    Q_PROPERTY(int page READ pageNumber)
    Q_PROPERTY(QString deviceLabel MEMBER deviceLabel)
    Q_PROPERTY(bool consentRequired MEMBER consentRequired)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(bool figures MEMBER figures)
    Q_PROPERTY(QString noticeText MEMBER noticeText)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString devicePrefix MEMBER devicePrefix)
    Q_PROPERTY(QString consentTitle MEMBER consentTitle)
    Q_PROPERTY(QString consentText MEMBER consentText)
    Q_PROPERTY(QString consentLink MEMBER consentLink)
    Q_PROPERTY(QString detailsLabel MEMBER detailsLabel)

public:
    LoadState::Value page = LoadState::Loading;
    QString deviceLabel; // trimmed hub id, "—" for none
    bool consentRequired = false;
    QList<RecommendationCard> cards; // shown through the model's list
    QString errorMessage;            // "Error: " and the user's words, for LoadState::Error
    bool figures = false;            // the cards show: with data, or from the last summary after a failure
    QString noticeText;              // over cards kept after a failure: "Last known figures from 14:02"

    // Fixed wording.
    QString title = QStringLiteral("AI Recommendations");
    QString devicePrefix = QStringLiteral("Device: ");
    QString consentTitle = QStringLiteral("Consent Required");
    QString consentText = QStringLiteral("Explicit consent is required to enable AI optimizations.");
    QString consentLink = QStringLiteral("Review and Manage Consent");
    QString detailsLabel = QStringLiteral("View Details");

    int pageNumber() const { return page; }

    bool operator==(const AiRecommendationsView &) const = default;
};

// The summary as shown and the consent lock. The window text is taken at `now`.
struct AiRecommendationsInputs
{
    ShownSummary shown;
    bool aiLocked = true;
};

AiRecommendationsView buildView(const AiRecommendationsInputs &in, const QDateTime &now);

} // namespace ai_recommendations
