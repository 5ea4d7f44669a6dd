#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/common/row_list_model.h"

namespace shell {

// One entry of the side rail; a row of ShellModel.entries.
struct RailEntry
{
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER icon)

public:
    QString path;
    QString label;
    QString icon; // file name under ui/icons

    bool operator==(const RailEntry &) const = default;
};

// The rail's fixed texts and width (its status card is ConnectionModel's); QML reads them as `ShellModel.view`.
struct ShellView
{
    Q_GADGET
    QML_VALUE_TYPE(shellView)
    Q_PROPERTY(QString brandTitle MEMBER brandTitle)
    Q_PROPERTY(QString brandSubtitle MEMBER brandSubtitle)
    Q_PROPERTY(QString sectionLabel MEMBER sectionLabel)
    Q_PROPERTY(int railWidth MEMBER railWidth)

public:
    QString brandTitle = QStringLiteral("KELVORA");
    QString brandSubtitle = QStringLiteral("Desktop Console");
    QString sectionLabel = QStringLiteral("COMMAND");
    int railWidth = 278;

    bool operator==(const ShellView &) const = default;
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
    Q_PROPERTY(shell::ShellView view READ view CONSTANT)
    Q_PROPERTY(RowListModelBase *entries READ entries CONSTANT)

public:
    explicit ShellModel(QObject *parent = nullptr);

    shell::ShellView view() const { return {}; }
    RowListModel<shell::RailEntry> *entries() { return &m_entries; }
    Q_INVOKABLE int indexForLocation(const QString &location) const { return shell::indexForLocation(location); }

private:
    RowListModel<shell::RailEntry> m_entries;
};
