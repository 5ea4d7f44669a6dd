/*
 * Serves rows of a gadget type to Qt views by reading their properties through the meta-object.
 * roleNames and data share one numbering, roles counting up from Qt::UserRole, and the subclass
 * supplies the rows through size and rowAt.
 */
#include "features/common/row_list_model.h"

#include <QMetaProperty>

RowListModelBase::RowListModelBase(const QMetaObject &rowType, QObject *parent)
    : QAbstractListModel(parent), m_rowType(rowType)
{
}

int RowListModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(size());
}

QVariant RowListModelBase::data(const QModelIndex &index, int role) const
{
    // The inverse of roleNames: with a property offset of 0, Qt::UserRole + 2 reads property 2.
    // Roles below Qt::UserRole, such as Qt::DisplayRole, land under the offset and give an invalid
    // QVariant.
    const int property = role - Qt::UserRole + m_rowType.propertyOffset();
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || property < m_rowType.propertyOffset() || property >= m_rowType.propertyCount())
        return {};
    return m_rowType.property(property).readOnGadget(rowAt(index.row()));
}

QHash<int, QByteArray> RowListModelBase::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = m_rowType.propertyOffset(); i < m_rowType.propertyCount(); ++i)
        roles.insert(Qt::UserRole + i - m_rowType.propertyOffset(), m_rowType.property(i).name());
    return roles;
}

void RowListModelBase::announceChanged(qsizetype first, qsizetype last)
{
    emit dataChanged(index(int(first)), index(int(last)));
}
