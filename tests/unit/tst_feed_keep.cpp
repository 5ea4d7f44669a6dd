// What a screen is given of a hub feed's value: each keep choice over the
// feed's states, and never a value kept from another hub.

#include <QtTest>

#include "app/providers/hub_feed.h"

namespace {

using Feed = AsyncValue<std::optional<int>>;

// Refresh and Reload both load on top of earlier data and differ only in the flag given to
// copyWithPrevious.
enum class State { FirstLoad, Data, Refresh, Reload, Failed, RefreshAfterFailure };

// Builds each state from the same value, 7, so a test can tell a kept value from none.
Feed feedIn(State state)
{
    const Feed data = Feed::data(7);
    // The error carries the earlier data along, so a failed feed still has a value that a keep
    // choice may show or withhold.
    const Feed failed = Feed::error(std::make_exception_ptr(std::runtime_error("down"))).copyWithPrevious(data);
    switch (state) {
    case State::FirstLoad:
        return Feed::loading();
    case State::Data:
        return data;
    case State::Refresh:
        // With true the earlier state is kept as a refresh, with false as a reload.
        // NoneWhileLoading and ShownData tell the two apart.
        return Feed::loading().copyWithPrevious(data, true);
    case State::Reload:
        return Feed::loading().copyWithPrevious(data, false);
    case State::Failed:
        return failed;
    case State::RefreshAfterFailure:
        // The earlier state here is the failure, which itself still carries the 7.
        return Feed::loading().copyWithPrevious(failed, true);
    }
    // Reached only for a value outside the enum, since each named state returns above.
    return Feed::loading();
}

} // namespace

// Makes these types usable as test columns. The macro must stand at global scope, after the
// unnamed namespace has closed.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(FeedKeep)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestFeedKeep : public QObject
{
    Q_OBJECT

private slots:
    void keepChoices_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<FeedKeep>("keep");
        QTest::addColumn<bool>("shown");
        // Fixes the order of the values, which must match the order of the columns above.
        const auto row = [](const char *name, State state, FeedKeep keep, bool shown) {
            QTest::newRow(name) << state << keep << shown;
        };
        // Nothing has arrived yet, so even the most generous choice has no value to give.
        row("first load, keep last", State::FirstLoad, FeedKeep::KeepLast, false);
        row("data, every choice: keep last", State::Data, FeedKeep::KeepLast, true);
        row("data, every choice: none while loading", State::Data, FeedKeep::NoneWhileLoading, true);
        row("data, every choice: shown data", State::Data, FeedKeep::ShownData, true);
        row("data, every choice: current data", State::Data, FeedKeep::CurrentData, true);
        row("refresh, keep last", State::Refresh, FeedKeep::KeepLast, true);
        row("refresh, none while loading", State::Refresh, FeedKeep::NoneWhileLoading, true);
        row("refresh, shown data", State::Refresh, FeedKeep::ShownData, true);
        // CurrentData is the only choice that withholds the value during a refresh.
        row("refresh, current data", State::Refresh, FeedKeep::CurrentData, false);
        // During a reload KeepLast still gives the old value, while NoneWhileLoading and ShownData
        // give none.
        row("reload, keep last", State::Reload, FeedKeep::KeepLast, true);
        row("reload, none while loading", State::Reload, FeedKeep::NoneWhileLoading, false);
        row("reload, shown data", State::Reload, FeedKeep::ShownData, false);
        row("failed, keep last", State::Failed, FeedKeep::KeepLast, true);
        // A failed feed is no longer loading, so NoneWhileLoading shows the old value again.
        // ShownData and CurrentData do not show one beside an error.
        row("failed, none while loading", State::Failed, FeedKeep::NoneWhileLoading, true);
        row("failed, shown data", State::Failed, FeedKeep::ShownData, false);
        row("failed, current data", State::Failed, FeedKeep::CurrentData, false);
        // The refresh stands on an error, not on data, so ShownData still gives nothing, unlike in
        // a plain refresh.
        row("refresh after a failure, shown data", State::RefreshAfterFailure, FeedKeep::ShownData, false);
        row("refresh after a failure, none while loading", State::RefreshAfterFailure, FeedKeep::NoneWhileLoading,
            true);
    }
    void keepChoices()
    {
        QFETCH(State, state);
        QFETCH(FeedKeep, keep);
        QFETCH(bool, shown);
        // Both hubs are the same here, so only the state and the keep choice decide.
        const std::optional<int> value =
            shownHubValue(feedIn(state), std::optional<QString>("hub-1"), std::optional<QString>("hub-1"), keep);
        QCOMPARE(value.has_value(), shown);
        if (shown)
            QCOMPARE(*value, 7);
    }

    // Whatever the choice and state, a value fetched for another hub, or
    // for no known hub, is not given.
    void otherHubsValueNeverShown_data()
    {
        QTest::addColumn<std::optional<QString>>("valueHub");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same hub") << std::optional<QString>("hub-1") << std::optional<QString>("hub-1") << true;
        // Blanks around the selected hub are ignored in the comparison.
        QTest::newRow("selection with blanks") << std::optional<QString>("hub-1") << std::optional<QString>(" hub-1 ")
                                               << true;
        QTest::newRow("another hub") << std::optional<QString>("hub-1") << std::optional<QString>("hub-2") << false;
        // A value whose hub is unknown is withheld, as it cannot be matched to the selection.
        QTest::newRow("value of no known hub") << std::optional<QString>() << std::optional<QString>("hub-1")
                                               << false;
        QTest::newRow("nothing selected") << std::optional<QString>("hub-1") << std::optional<QString>() << false;
        // A selection of blanks only counts as no selection.
        QTest::newRow("blank selection") << std::optional<QString>("hub-1") << std::optional<QString>("  ") << false;
    }
    void otherHubsValueNeverShown()
    {
        QFETCH(std::optional<QString>, valueHub);
        QFETCH(std::optional<QString>, selected);
        QFETCH(bool, shown);
        // Plain data is shown under all four choices, so a missing value here can only come from
        // the hub comparison.
        for (const FeedKeep keep : {FeedKeep::KeepLast, FeedKeep::NoneWhileLoading, FeedKeep::ShownData,
                                    FeedKeep::CurrentData})
            QCOMPARE(shownHubValue(feedIn(State::Data), valueHub, selected, keep).has_value(), shown);
    }
};

// No application object is created; the tests call plain functions and need no event loop.
QTEST_APPLESS_MAIN(TestFeedKeep)
#include "tst_feed_keep.moc"
