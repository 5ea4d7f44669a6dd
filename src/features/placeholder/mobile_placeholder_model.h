#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/common/screen_model.h"

// What a mobile-only page shows; QML reads it as `model.view`.
struct MobilePlaceholderView
{
    Q_GADGET
    QML_VALUE_TYPE(mobilePlaceholderView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(QString brand MEMBER brand)

public:
    QString title;
    QString message;
    QString actionLabel;
    QString brand = QStringLiteral("KELVORA");

    bool operator==(const MobilePlaceholderView &) const = default;
};

// A feature that stays on the mobile app: the route's texts and where its
// two buttons lead. The route's arguments come in through the four input
// properties.
class MobilePlaceholderModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY argumentsChanged)
    Q_PROPERTY(QString message MEMBER m_message NOTIFY argumentsChanged)
    Q_PROPERTY(QString actionLabel MEMBER m_actionLabel NOTIFY argumentsChanged)
    Q_PROPERTY(QString actionPath MEMBER m_actionPath NOTIFY argumentsChanged)
    Q_PROPERTY(MobilePlaceholderView view READ view NOTIFY argumentsChanged)

public:
    using ScreenModel::ScreenModel;

    MobilePlaceholderView view() const { return {m_title, m_message, m_actionLabel}; }

    // Pops when there is a page below, otherwise goes to /home.
    Q_INVOKABLE void back();
    // Goes to the action path.
    Q_INVOKABLE void openAction();

signals:
    void argumentsChanged();

private:
    QString m_title;
    QString m_message;
    QString m_actionLabel;
    QString m_actionPath;
};
