#pragma once

#include "features/devices/devices_view.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The hubs under "Devices". Patched in place: changed rows announce
// dataChanged, only a change of count inserts or removes, so an equal
// rebuild touches no delegate.
class DeviceRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by DevicesModel")

public:
    enum Role {
        ShownIdRole = Qt::UserRole + 1,
        SelectedRole,
        OnlineRole,
        LastSeenTextRole,
        ConsentTextRole,
        StatusTextRole,
        HintTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<devices::DeviceRow> &rows);
    const QList<devices::DeviceRow> &rows() const { return m_rows; }

private:
    QList<devices::DeviceRow> m_rows;
};
