#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A feature that stays on the mobile app: the route's four texts and where
// its two buttons lead.
class MobilePlaceholderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY argumentsChanged)
    Q_PROPERTY(QString message MEMBER m_message NOTIFY argumentsChanged)
    Q_PROPERTY(QString actionLabel MEMBER m_actionLabel NOTIFY argumentsChanged)
    Q_PROPERTY(QString actionPath MEMBER m_actionPath NOTIFY argumentsChanged)
    Q_PROPERTY(QString brand READ brand CONSTANT)

public:
    using QObject::QObject;

    QString brand() const { return QStringLiteral("KELVORA"); }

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
