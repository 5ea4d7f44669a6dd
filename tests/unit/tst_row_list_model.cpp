// The list model screens show lists through: its roles are the row type's
// properties, and setRows() patches the list in place, so a delegate is
// rebuilt only for a row that came or went.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "features/common/row_list_model.h"

// A minimal row type with one text and one number, so both kinds of value pass through the roles.
struct Row
{
    // Q_GADGET gives the type a meta-object with readable properties without making it a QObject,
    // so rows stay plain values that can be copied and compared.
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int amount MEMBER amount)

public:
    QString name;
    int amount = 0;

    // Compares both fields. The check of model.rows() against a freshly built list relies on it.
    bool operator==(const Row &) const = default;
};

namespace {


// "<first>-<last>" of each announcement.
QStringList spans(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &signal : spy) {
        // The second argument tells the signals apart: dataChanged carries a model index there,
        // while the row signals carry the first row as an int.
        if (signal.at(1).metaType() == QMetaType::fromType<QModelIndex>()) // dataChanged(from, to, roles)
            out << QStringLiteral("%1-%2")
                       .arg(signal.at(0).toModelIndex().row())
                       .arg(signal.at(1).toModelIndex().row());
        else // rowsInserted / rowsRemoved(parent, first, last)
            out << QStringLiteral("%1-%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
    }
    return out;
}

} // namespace

class TestRowListModel : public QObject
{
    Q_OBJECT
private slots:
    void rolesAreTheRowProperties()
    {
        RowListModel<Row> model;
        // The tester follows the model's signals and reports broken model rules as test failures.
        // It has to exist before the first setRows() to see that change too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows({Row{"row 0", 5}, Row{"row 1", 7}});
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.size(), 2);
        // Role numbers are looked up by name, so the test does not depend on how they are
        // assigned.
        const int name = roles.key("name");
        const int amount = roles.key("amount");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.data(model.index(1), name).toString(), QString("row 1"));
        QCOMPARE(model.data(model.index(1), amount).toInt(), 7);
        // DisplayRole is not one of the property roles, and row 2 lies past the end. Both must
        // give an invalid value.
        QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(2), name).isValid());
    }

    void patches_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("equal: nothing") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << QStringList() << QStringList()
                                        << QStringList();
        QTest::newRow("one row") << QList<int>{1, 2, 3} << QList<int>{1, 9, 3} << QStringList{"1-1"} << QStringList()
                                 << QStringList();
        // Rows 0, 2 and 3 differ. The unchanged row 1 splits them, and the neighbours 2 and 3 are
        // announced together, giving "0-0" and "2-3".
        QTest::newRow("two runs") << QList<int>{1, 2, 3, 4} << QList<int>{9, 2, 9, 9} << QStringList{"0-0", "2-3"}
                                  << QStringList() << QStringList();
        QTest::newRow("longer: only the new rows come") << QList<int>{1, 2} << QList<int>{1, 2, 3, 4} << QStringList()
                                                        << QStringList{"2-3"} << QStringList();
        QTest::newRow("shorter: only the last rows go") << QList<int>{1, 2, 3} << QList<int>{1} << QStringList()
                                                        << QStringList() << QStringList{"1-2"};
        // Row 0 exists in both lists and is changed in place; only the surplus row 1 is inserted.
        QTest::newRow("changed and longer") << QList<int>{1} << QList<int>{5, 6} << QStringList{"0-0"}
                                            << QStringList{"1-1"} << QStringList();
        QTest::newRow("from nothing") << QList<int>{} << QList<int>{1, 2} << QStringList() << QStringList{"0-1"}
                                      << QStringList();
        QTest::newRow("to nothing") << QList<int>{1, 2} << QList<int>{} << QStringList() << QStringList()
                                    << QStringList{"0-1"};
    }
    void patches()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, removed);
        // The name comes from the position, since size() is read before the row is appended. Rows
        // at the same position therefore differ in their amount alone.
        const auto make = [](const QList<int> &amounts) {
            QList<Row> out;
            for (int amount : amounts)
                out.append(Row{QStringLiteral("row %1").arg(out.size()), amount});
            return out;
        };
        RowListModel<Row> model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first fill comes before the spies are attached, so they record only the patch from
        // the second call.
        model.setRows(make(before));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &RowListModelBase::countChanged);

        model.setRows(make(after));

        QCOMPARE(spans(changes), changed);
        QCOMPARE(spans(insertions), inserted);
        QCOMPARE(spans(removals), removed);
        // A reset would make a view rebuild all its delegates, even when the final rows are right.
        QCOMPARE(resets.count(), 0);
        // countChanged is expected once when the length differs, and not at all when only contents
        // change.
        QCOMPARE(counts.count(), before.size() == after.size() ? 0 : 1);
        QCOMPARE(model.rows(), make(after));
        // Reads the rows back through the role as well, the way a delegate gets them.
        const int amount = model.roleNames().key("amount");
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(model.data(model.index(i), amount).toInt(), after.at(i));
    }
};

// The model and its tester work without a GUI application.
QTEST_GUILESS_MAIN(TestRowListModel)
#include "tst_row_list_model.moc"
