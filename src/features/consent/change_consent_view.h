#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace consent {

// Everything the Change Consent page shows for one rebuild.
struct ChangeConsentView
{
    Q_GADGET
    QML_VALUE_TYPE(changeconsentview)
    Q_PROPERTY(bool switchOn MEMBER switchOn)
    Q_PROPERTY(bool canSave MEMBER canSave)
    Q_PROPERTY(bool saving MEMBER saving)
    Q_PROPERTY(QString saveLabel MEMBER saveLabel)
    Q_PROPERTY(QString errorText MEMBER errorText)
    Q_PROPERTY(bool done MEMBER done)
    Q_PROPERTY(QColor thumbColor MEMBER thumbColor)
    Q_PROPERTY(QString switchLabel MEMBER switchLabel)
    Q_PROPERTY(QString doneText MEMBER doneText)

public:
    bool switchOn = false;
    bool canSave = false;
    bool saving = false;
    QString saveLabel;
    QString errorText; // empty: no line
    bool done = false;
    QColor thumbColor;

    QString switchLabel = QStringLiteral("Enable AI Optimization");
    QString doneText = QStringLiteral("Consent Updated");

    bool operator==(const ChangeConsentView &) const = default;
};

// What the page holds between rebuilds.
struct ChangeConsentInputs
{
    std::optional<bool> userChoice; // set once the user touched the switch
    std::optional<bool> hubConsent; // "allowed" of the latest summary
    bool hubSelected = false;
    bool saving = false;
    bool done = false;
    bool sentValue = false; // what the successful save sent
    QString errorText;
};

ChangeConsentView buildView(const ChangeConsentInputs &inputs);

} // namespace consent
