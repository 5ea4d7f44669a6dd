#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace consent {

// Everything the Consent & Privacy page shows for one rebuild.
struct ConsentPrivacyView
{
    Q_GADGET
    QML_VALUE_TYPE(consentprivacyview)
    Q_PROPERTY(bool granted MEMBER granted)
    Q_PROPERTY(QColor statusColor MEMBER statusColor)
    Q_PROPERTY(QString pillText MEMBER pillText)
    Q_PROPERTY(QString pillIcon MEMBER pillIcon)
    Q_PROPERTY(QString paragraph MEMBER paragraph)
    Q_PROPERTY(QString ageText MEMBER ageText)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString infoText MEMBER infoText)
    Q_PROPERTY(QString changeLabel MEMBER changeLabel)

public:
    bool granted = false;
    QColor statusColor;
    QString pillText;
    QString pillIcon; // an icon of ui/icons
    QString paragraph;
    QString ageText; // empty: no line

    QString title = QStringLiteral("Consent & Privacy");
    QString infoText = QStringLiteral(
        "Granting consent allows AI to optimize the flow of energy in real-time by selling, storing, or "
        "shifting power from your solar, battery, or inverter system to maximize efficiency and grid "
        "rewards. You can revoke access at any time.");
    QString changeLabel = QStringLiteral("Change Consent");

    bool operator==(const ConsentPrivacyView &) const = default;
};

struct ConsentPrivacyInputs
{
    // "allowed" as the feed reports it; none before the first summary counts
    // as not granted.
    std::optional<bool> allowed;
    std::optional<QDateTime> reportedAt; // when the hub last reported it
};

ConsentPrivacyView buildView(const ConsentPrivacyInputs &in, const QDateTime &now);

} // namespace consent
