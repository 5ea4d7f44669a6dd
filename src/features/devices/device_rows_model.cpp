/*
 * Presents the device rows to QML as a flat list and patches them by position. An update first
 * rewrites the positions both lists share, then removes or adds rows at the end, so views hear
 * only about what differs. Rows are matched by index, not by id: a hub inserted at the front
 * changes the rows after it.
 */
#include "features/devices/device_rows_model.h"

int DeviceRowsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeviceRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const devices::DeviceRow &row = m_rows.at(index.row());
    switch (role) {
    case ShownIdRole:
        return row.shownId;
    case SelectedRole:
        return row.selected;
    case OnlineRole:
        return row.online;
    case LastSeenTextRole:
        return row.lastSeenText;
    case ConsentTextRole:
        return row.consentText;
    case StatusTextRole:
        return row.statusText;
    case HintTextRole:
        return row.hintText;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceRowsModel::roleNames() const
{
    // A new role needs a name here and a case in data().
    return {{ShownIdRole, "shownId"},         {SelectedRole, "selected"},
            {OnlineRole, "online"},           {LastSeenTextRole, "lastSeenText"},
            {ConsentTextRole, "consentText"}, {StatusTextRole, "statusText"},
            {HintTextRole, "hintText"}};
}

void DeviceRowsModel::update(const QList<devices::DeviceRow> &rows)
{
    const qsizetype kept = std::min(m_rows.size(), rows.size());
    for (qsizetype i = 0; i < kept; ++i) {
        if (m_rows.at(i) == rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() < m_rows.size()) {
        // The bounds are inclusive and the announcement must precede the change: going from 5 rows
        // to 3 announces 3 to 4.
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    } else if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
    }
}
