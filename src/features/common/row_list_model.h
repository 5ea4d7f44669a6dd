#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <utility>

// A list a screen shows, as a Qt list model whose roles are the properties
// of a Q_GADGET row type. Delegates take them as required properties.
// setRows() patches the list in place: a changed row announces only itself,
// only a change of length inserts or removes rows, and an equal list
// announces nothing, so a poll with unchanged data rebuilds no delegate.
class RowListModelBase : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int count() const { return rowCount(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

protected:
    RowListModelBase(const QMetaObject &rowType, QObject *parent);

    virtual qsizetype size() const = 0;
    virtual const void *rowAt(qsizetype row) const = 0;

    // Announces the change of rows [first, last] that the caller has made.
    void announceChanged(qsizetype first, qsizetype last);

private:
    const QMetaObject &m_rowType;
};

template<class Row>
class RowListModel final : public RowListModelBase
{
public:
    explicit RowListModel(QObject *parent = nullptr) : RowListModelBase(Row::staticMetaObject, parent) { }

    const QList<Row> &rows() const { return m_rows; }

    void setRows(QList<Row> next)
    {
        const qsizetype common = std::min(m_rows.size(), next.size());
        qsizetype firstChanged = -1;
        for (qsizetype i = 0; i < common; ++i) {
            if (m_rows.at(i) == next.at(i)) {
                flush(firstChanged, i - 1);
                continue;
            }
            m_rows[i] = next.at(i);
            if (firstChanged < 0)
                firstChanged = i;
        }
        flush(firstChanged, common - 1);

        if (next.size() < m_rows.size()) {
            beginRemoveRows({}, int(common), int(m_rows.size() - 1));
            m_rows.resize(common);
            endRemoveRows();
            emit countChanged();
        } else if (next.size() > m_rows.size()) {
            beginInsertRows({}, int(common), int(next.size() - 1));
            for (qsizetype i = common; i < next.size(); ++i)
                m_rows.append(std::move(next[i]));
            endInsertRows();
            emit countChanged();
        }
    }

protected:
    qsizetype size() const override { return m_rows.size(); }
    const void *rowAt(qsizetype row) const override { return &m_rows.at(row); }

private:
    void flush(qsizetype &first, qsizetype last)
    {
        if (first >= 0 && last >= first)
            announceChanged(first, last);
        first = -1;
    }

    QList<Row> m_rows;
};
