#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace shell {

struct RailEntry
{
    QString path;
    QString label;
    QString icon; // file name under ui/icons
};

// The five console sections, in rail order; entry i has index i.
const QList<RailEntry> &railEntries();

// First entry whose path the location text begins with; Home when none does.
int indexForLocation(const QString &location);

} // namespace shell

// Everything the side rail shows, for the shell's QML.
class ShellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
    Q_PROPERTY(QString brandTitle READ brandTitle CONSTANT)
    Q_PROPERTY(QString brandSubtitle READ brandSubtitle CONSTANT)
    Q_PROPERTY(QString sectionLabel READ sectionLabel CONSTANT)
    Q_PROPERTY(QString statusTitle READ statusTitle CONSTANT)
    Q_PROPERTY(QString statusText READ statusText CONSTANT)
    Q_PROPERTY(int railWidth READ railWidth CONSTANT)

public:
    using QObject::QObject;

    QVariantList entries() const;
    Q_INVOKABLE int indexForLocation(const QString &location) const { return shell::indexForLocation(location); }

    QString brandTitle() const { return QStringLiteral("KELVORA"); }
    QString brandSubtitle() const { return QStringLiteral("Desktop Console"); }
    QString sectionLabel() const { return QStringLiteral("COMMAND"); }
    QString statusTitle() const { return QStringLiteral("Console Ready"); }
    QString statusText() const
    {
        return QStringLiteral("BLE onboarding stays mobile. Desktop handles monitoring, control, rewards, "
                              "and LAN inverter setup.");
    }
    int railWidth() const { return 278; }
};
