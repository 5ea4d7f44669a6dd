/*
 * Checks the text built for a hub's token balance, and drives the setup model through connecting a
 * wallet and completing the setup. The balance test only decodes a summary and builds a view from
 * it. The others start the model's coroutines and watch three things from outside: the toasts
 * shown, the router's location, and the flag, both in the provider and in the file on disk. The
 * wallet has to be connected before the setup gets anywhere, and the flag and the change of page
 * come only once the setup wait is over.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/toast_center.h"
#include "app/transak_state.h"
#include "core/storage/preferences_store.h"
#include "features/sell_kvt/sell_kvt_view.h"
#include "support/shown.h"
#include "features/transak_setup/transak_setup_model.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <memory>
#include <optional>

namespace {
using OptJson = std::optional<QJsonObject>;
}

// The sale page's texts, and the setup page's model over a real root scope
// (its preferences file in a folder of its own).
class TestTokenSale : public QObject
{
    Q_OBJECT

    std::unique_ptr<RootScope> m_scope;

private slots:
    // Qt Test calls this before each test and each data row, so no row sees the scope of another,
    // and each starts at the setup page.
    void init()
    {
        m_scope = std::make_unique<RootScope>();
        rootAppRouter()->go(QStringLiteral("/transak-setup"));
    }
    void cleanup()
    {
        // The scope is destroyed before the store instance is reset, and init makes the next scope
        // only after both.
        m_scope.reset();
        PreferencesStore::resetInstance();
    }

    void balance_data()
    {
        QTest::addColumn<OptJson>("summary");
        QTest::addColumn<QString>("expected");
        // Wraps one value in the nesting a hub's summary has, so a row differs only in the kind of
        // the balance.
        auto withBalance = [](const QJsonValue &balance) {
            return OptJson(QJsonObject{
                {"latest", QJsonObject{{"payload", QJsonObject{{"kvt_balance", balance}}}}}});
        };
        // One decimal is always shown: 12.345 becomes 12.3 and 7 becomes 7.0.
        QTest::newRow("one decimal") << withBalance(12.345) << "12.3 KVT";
        QTest::newRow("whole") << withBalance(7) << "7.0 KVT";
        QTest::newRow("zero") << withBalance(0) << "0.0 KVT";
        // Text is not taken as a balance even when it reads as a number; it gives the same dash as
        // a missing one.
        QTest::newRow("numeric text") << withBalance("12.3") << "—";
        QTest::newRow("null") << withBalance(QJsonValue::Null) << "—";
        QTest::newRow("absent") << OptJson(QJsonObject{{"latest", QJsonObject{{"payload", QJsonObject{}}}}}) << "—";
        QTest::newRow("payload not an object")
            << OptJson(QJsonObject{{"latest", QJsonObject{{"payload", "kvt_balance"}}}}) << "—";
        QTest::newRow("no summary (no hub)") << OptJson() << "—";
    }
    void balance()
    {
        QFETCH(OptJson, summary);
        // Kept in a local because the view is built from a pointer to it. The "no summary" row
        // leaves it empty and passes a null pointer.
        const std::optional<DeviceSummary> decoded =
            summary ? std::optional(DeviceSummary::fromJson(*summary)) : std::nullopt;
        const sell_kvt::SellKvtView view =
            sell_kvt::buildView({shown(LoadState::Data, " hub-1 ", decoded ? &*decoded : nullptr)});
        QTEST(view.balanceText, "expected");
        QCOMPARE(view.deviceId, QString("hub-1"));
        // The id is trimmed, as checked above, and an empty one is shown as a dash.
        QCOMPARE(sell_kvt::buildView({shown(LoadState::Data, "", nullptr)}).deviceId, QString("—"));
    }

    // Setting up before the wallet is connected only asks for it.
    void setupAsksForTheWalletFirst()
    {
        TransakSetupModel model;
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        awaitTask(model.runSetup());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QString("Please connect wallet first."));
        QVERIFY(!model.view().form.settingUp);
        // The refused setup leaves no trace: the flag is still false and the page has not changed.
        QCOMPARE((*m_scope)->read(transakSetupProvider), false);
        QCOMPARE(rootAppRouter()->location(), QString("/transak-setup"));
    }

    // Connect, then set up: the flag is stored only at the end, and the page
    // goes on to the sale page.
    void completedSetupStoresTheFlag()
    {
        TransakSetupModel model;
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        QCOMPARE(model.view().form.country, QString("United States"));
        model.setEmail("owner@example.com");
        model.setCountry("Canada");
        // A country that is not on the list, like an empty one, leaves the earlier choice in
        // place, so Canada stays.
        model.setCountry("Narnia"); // not offered
        model.setCountry("");
        QCOMPARE(model.view().form.country, QString("Canada"));
        QCOMPARE(model.view().countryIndex, 2);

        QElapsedTimer clock;
        clock.start();
        // A QCoro task runs at once up to its first wait, so the connecting state can be checked
        // before the event loop turns.
        QCoro::Task<> connecting = model.runConnect();
        QVERIFY(model.view().form.connecting);
        model.connectWallet(); // ignored while connecting
        awaitTask(std::move(connecting));
        // Coarse timers may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= TransakSetupModel::kConnectMs * 0.9);
        QVERIFY(model.view().form.walletConnected);
        QVERIFY(!model.view().form.connecting);
        // Still one toast, so the second connect call above did not run a connection of its own.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QString("Wallet connected (placeholder)."));

        QCoro::Task<> settingUp = model.runSetup();
        QVERIFY(model.view().form.settingUp);
        // Both calls come during the setup wait and must have no effect: the page stays and the
        // flag is still false.
        model.back(); // the dialog cannot be left half-way
        model.setupTransak();
        QCOMPARE(rootAppRouter()->location(), QString("/transak-setup"));
        QCOMPARE((*m_scope)->read(transakSetupProvider), false);
        awaitTask(std::move(settingUp));
        QCOMPARE((*m_scope)->read(transakSetupProvider), true);
        QCOMPARE(rootAppRouter()->location(), QString("/sell-kvt"));
        // The count has not moved since the connection: a completed setup shows no toast.
        QCOMPARE(toasts.size(), 1);

        // Stored: the file on disk holds it.
        QTRY_COMPARE(readStoredFlag(), std::optional<bool>(true));
    }

    // A page closed during either wait does nothing afterwards.
    void closedPageDoesNothing_data()
    {
        QTest::addColumn<bool>("duringSetup");
        QTest::newRow("during the wallet wait") << false;
        QTest::newRow("during the setup wait") << true;
    }
    void closedPageDoesNothing()
    {
        QFETCH(bool, duringSetup);
        auto model = std::make_unique<TransakSetupModel>();
        // The setup needs a connected wallet. This is done before the spy exists, so the
        // connection toast is not counted.
        if (duringSetup)
            awaitTask(model->runConnect());
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        QCoro::Task<> waiting = duringSetup ? model->runSetup() : model->runConnect();
        // The model goes while its task is still waiting. The task is then run to its end, which
        // it must reach without acting for the closed page.
        model.reset();
        awaitTask(std::move(waiting));
        // Leaves time for a late toast, write or change of page to show itself before the checks.
        QTest::qWait(100);
        QCOMPARE(toasts.size(), 0);
        QCOMPARE((*m_scope)->read(transakSetupProvider), false);
        QCOMPARE(rootAppRouter()->location(), QString("/transak-setup"));
        // No value at all, and not a stored false: nothing was written.
        QVERIFY(!readStoredFlag().has_value());
    }

    // Back pops when it can, otherwise goes to the rewards page.
    void back()
    {
        {
            // The page was reached with go, so there is nothing below it to pop and back has to go
            // to the rewards page.
            TransakSetupModel model;
            model.back();
            QCOMPARE(rootAppRouter()->location(), QString("/rewards"));
        }
        // Now the setup page lies on top of the rewards page. Popping it leads to the same
        // location, and canPop being false afterwards shows that no page was left below.
        rootAppRouter()->push(QStringLiteral("/transak-setup"));
        TransakSetupModel model;
        model.back();
        QCOMPARE(rootAppRouter()->location(), QString("/rewards"));
        QVERIFY(!rootAppRouter()->canPop());
    }

private:
    // Gives no value when the key is not in the file, which the closed-page test tells apart from
    // false.
    std::optional<bool> readStoredFlag()
    {
        // A store of its own loads the file as it is on disk now.
        const PreferencesStore fromDisk(PreferencesStore::defaultFilePath());
        return fromDisk.getBool(QString::fromLatin1(TransakSetupController::kReadyKey));
    }
};

QTEST_MAIN(TestTokenSale)
#include "tst_token_sale.moc"
