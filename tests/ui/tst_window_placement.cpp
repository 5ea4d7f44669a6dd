/*
 * Checks that a window's placement is fitted to the screens at hand, survives the preferences file
 * and is followed by a live window. The pure rule runs from a table; the other tests save through
 * the store, then drop the store and read the file again, so that a value held only in memory
 * cannot pass. The scratch preferences have to exist before the store is first asked for, which is
 * why init() makes them ahead of each test and each table row.
 */
#include <QtTest>

#include <QQuickWindow>

#include "app/window_placement.h"
#include "core/storage/preferences_store.h"
#include "task_helpers.h"
#include "test_scope.h"

using window_placement::Placement;

// Where the window comes back: the placement rule as a table, and the keeper
// with a real window and the real preferences file in a scratch folder.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchPreferences> m_preferences;

    PreferencesStore &store() { return *awaitTask(PreferencesStore::instance()); }
    // Another start: the file read anew.
    PreferencesStore &reloaded()
    {
        // Without the reset, store() would hand back the instance already in memory and the file
        // would go unread.
        PreferencesStore::resetInstance();
        return store();
    }

private slots:
    void init() { m_preferences = std::make_unique<ScratchPreferences>(); }
    void cleanup() { m_preferences.reset(); }

    void placed_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect left(0, 0, 1920, 1040);
        const QRect right(1920, 0, 1280, 1000);
        QTest::newRow("inside its screen: kept")
            << QRect(100, 80, 1280, 820) << QList<QRect>{left} << QRect(100, 80, 1280, 820);
        QTest::newRow("on the second screen: kept there")
            << QRect(2000, 50, 900, 640) << QList<QRect>{left, right} << QRect(2000, 50, 900, 640);
        // Centred by halving the space left over: (1920 - 900) / 2 = 510 and (1040 - 640) / 2 =
        // 200.
        QTest::newRow("that screen unplugged: centred on the one left")
            << QRect(2000, 50, 900, 640) << QList<QRect>{left} << QRect(510, 200, 900, 640);
        // The right edge would be at 2400, so x becomes 1920 - 900 = 1020; y and the size stay.
        QTest::newRow("hanging off the right edge: slid in")
            << QRect(1500, 100, 900, 640) << QList<QRect>{left} << QRect(1020, 100, 900, 640);
        QTest::newRow("above the top: slid down")
            << QRect(100, -300, 900, 640) << QList<QRect>{left} << QRect(100, 0, 900, 640);
        QTest::newRow("larger than the screen now: shrunk to it")
            << QRect(0, 0, 2560, 1400) << QList<QRect>{left} << QRect(0, 0, 1920, 1040);
        // It spans x 1800 to 2700: 120 pixels on the left screen, 780 on the right one. The right
        // one wins, and x moves to its edge at 1920.
        QTest::newRow("mostly on the second: goes there")
            << QRect(1800, 100, 900, 640) << QList<QRect>{left, right} << QRect(1920, 100, 900, 640);
    }
    void placed()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(window_placement::placed(saved, screens, QSize(360, 560)), expected);
    }

    void keptInThePreferencesFile()
    {
        QVERIFY(!window_placement::load(store()));
        window_placement::save(store(), Placement{QRect(40, 30, 900, 640), true});
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // argument.
        QCOMPARE(window_placement::load(reloaded()), Placement(Placement{QRect(40, 30, 900, 640), true}));
        // A value of another type (a hand edit) means no saved placement.
        awaitTask(store().setString("kv_desktop_window_width", "wide"));
        // One unreadable value drops the whole placement; load() does not return the parts that
        // are still good.
        QVERIFY(!window_placement::load(reloaded()));
    }

    void windowComesBackWhereItWasLeft()
    {
        window_placement::save(store(), Placement{QRect(60, 50, 500, 400), false});
        reloaded(); // on disk, and read back as a new start would
        {
            QQuickWindow window;
            // Unlike the saved size, so a restore that does nothing would be caught.
            window.resize(1280, 820);
            auto *keeper = new WindowPlacementKeeper(&window);
            // Awaited before show(), so the window already has its place when it first appears.
            awaitTask(keeper->restoreAndKeep());
            QCOMPARE(window.size(), QSize(500, 400));
            QCOMPARE(window.position(), QPoint(60, 50));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(QRect(70, 40, 520, 410));
            // Saved once the moves settle, without the window closing.
            QTRY_COMPARE(window_placement::load(store()), Placement(Placement{QRect(70, 40, 520, 410), false}));
            window.resize(530, 420);
            // The new size has to arrive before the close, since the close saves what the window
            // has then.
            QTRY_COMPARE(window.size(), QSize(530, 420));
            window.close(); // saved at once, before the settling pause
            // No retry here: a save that waited for the pause would fail this check.
            QCOMPARE(window_placement::load(store())->normal.size(), QSize(530, 420));
        }
        // Flushed before the store is dropped, so the last check reads what reached the file: the
        // position from setGeometry(), the size from the later resize().
        PreferencesStore::flushInstance();
        QCOMPARE(window_placement::load(reloaded())->normal, QRect(70, 40, 530, 420));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
