#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "dev_backend.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"

#include <memory>

namespace {
const QString kAppKey = QStringLiteral("devices-ui-app-key");
const QSize kWide(1280, 800);
const QSize kNarrow(900, 640);
} // namespace

// The devices screen in the real root view, signed in through the real
// session restore against the local backend on loopback (its own clock):
// the demo account's three hubs, KV-HUB-0001 live, "KV HUB/3" out of touch.
class TestDevicesScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;
    QStringList m_summaryRequests; // paths of every summary request the backend answered

    AppRouter *router() { return rootAppRouter(); }
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QString text(const QString &name) const { return QmlHarness::textOf(item(name)); }

    int summariesFor(const QString &hubPath) const
    {
        int n = 0;
        for (const QString &path : m_summaryRequests)
            n += path.endsWith(hubPath + "/summary") ? 1 : 0;
        return n;
    }

    // The root view on /devices, signed in as `email`; `hub` selected
    // afterwards when given.
    bool openDevices(const QString &email, QSize size, const QString &hub = {})
    {
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_backend->baseUrl().toString(), kAppKey});
        if (!storeSignIn(*m_backend, kAppKey, email))
            return false;
        router()->go(QStringLiteral("/devices"));
        if (!m_ui->loadRoot(size))
            return false;
        if (!QTest::qWaitFor([this] { return item("devicesScreen") != nullptr; }, 5000))
            return false;
        // The session restore chooses the account's default hub.
        if (!QTest::qWaitFor([this] { return m_ui->scope().read(selectedDeviceIdProvider).has_value()
                                             || item("emptyCard") != nullptr; },
                             10000))
            return false;
        if (!hub.isEmpty())
            m_ui->scope().controller(selectedDeviceProvider)->setDevice(hub);
        return true;
    }

    // Clicking lands only once the page transition has ended.
    void settle() { QVERIFY(m_ui->waitSettled()); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        m_backend = startUiBackend({.appKey = kAppKey});
        QVERIFY(m_backend);
        connect(m_backend.get(), &DevBackend::requestHandled, this,
                [this](const QString &method, const QString &path, int) {
                    if (method == QLatin1String("GET") && path.endsWith(QLatin1String("/summary")))
                        m_summaryRequests << path;
                });
    }

    void cleanupTestCase() { m_backend.reset(); }

    void init() { m_summaryRequests.clear(); }

    void cleanup()
    {
        m_ui.reset();
        forgetSignIn();
    }

    // The demo account lists its three hubs; choosing the second selects
    // it, goes home, and the backend sees one summary request for it.
    void chooseTheSecondHub()
    {
        QVERIFY(openDevices("demo@kelvora.example", kWide));
        QTRY_COMPARE_WITH_TIMEOUT(text("selectedStatusText"), QString("LIVE"), 10000);
        QTRY_COMPARE(text("rowId_2"), QString("KV HUB/3"));
        QCOMPARE(text("rowId_0"), QString("KV-HUB-0001"));
        QCOMPARE(text("rowId_1"), QString("KV-HUB-0002"));
        QCOMPARE(text("selectedHubId"), QString("KV-HUB-0001"));
        QCOMPARE(text("rowStatusText_0"), QString("LIVE"));
        QCOMPARE(text("rowHint_1"), QString("Tap to select"));
        QVERIFY(!item("rowStatusText_1"));
        QCOMPARE(text("selectedConsentValue"), QString("Granted"));
        QVERIFY(text("selectedLastSeen").startsWith("Last seen: "));
        for (const char *fixed : {"KELVORA", "Select a Device", "Pair New Hub", "Find Inverter",
                                  "Return to guided onboarding", "Devices", "Consent: "})
            QVERIFY2(m_ui->showsText(QString::fromUtf8(fixed)), fixed);
        settle();
        m_ui->saveScreenshot("devices_online_1280x800");

        const int before = summariesFor("KV-HUB-0002");
        QCOMPARE(before, 0);
        m_ui->click(item("deviceRow_1"));
        QTRY_COMPARE(router()->location(), QString("/home"));
        QTRY_COMPARE_WITH_TIMEOUT(text("deviceLabel"), QString("Device: KV-HUB-0002"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item("homeBody"), 10000);
        QTest::qWait(1000); // a second request would have come by now
        QCOMPARE(summariesFor("KV-HUB-0002"), 1);
        QCOMPARE(m_ui->scope().read(selectedDeviceProvider), QString("KV-HUB-0002"));
    }

    // Ctrl+F, type, Down into the list, Enter chooses; arrows move.
    void keyboard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs"); // Down presses once the list has the focus
        QTest::addColumn<QString>("chosen");
        QTest::newRow("search, Down, Enter") << "hub/" << 0 << "KV HUB/3";
        QTest::newRow("arrows through the list") << "" << 2 << "KV HUB/3";
        QTest::newRow("arrows within a search") << "0002" << 1 << "KV-HUB-0002"; // stays on the only row
    }
    void keyboard()
    {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        QVERIFY(openDevices("demo@kelvora.example", kWide));
        QTRY_COMPARE_WITH_TIMEOUT(text("rowId_2"), QString("KV HUB/3"), 10000);
        settle();
        m_ui->pressKey(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(item("searchField")->hasActiveFocus());
        for (const QChar ch : typed)
            QTest::keyClick(m_ui->window(), ch.toLatin1());
        m_ui->pressKey(Qt::Key_Down);
        QTRY_VERIFY(item("deviceList")->hasActiveFocus());
        for (int i = 0; i < downs; ++i)
            m_ui->pressKey(Qt::Key_Down);
        m_ui->pressKey(Qt::Key_Return);
        QTRY_COMPARE(router()->location(), QString("/home"));
        QCOMPARE(m_ui->scope().read(selectedDeviceProvider), chosen);
    }

    void searchFiltersEveryHub()
    {
        QVERIFY(openDevices("demo@kelvora.example", kWide));
        QTRY_COMPARE_WITH_TIMEOUT(text("rowId_2"), QString("KV HUB/3"), 10000);
        m_ui->typeInto(item("searchField"), "kv hub");
        QTRY_VERIFY(!item("rowId_1"));
        QCOMPARE(text("rowId_0"), QString("KV HUB/3"));
        QCOMPARE(text("selectedHubId"), QString("KV-HUB-0001")); // the card stays
        m_ui->typeInto(item("searchField"), "x");
        QTRY_VERIFY(!item("rowId_0"));
        QVERIFY(item("selectedHubCard"));
        settle();
        m_ui->saveScreenshot("devices_search_empty");
    }

    // "KV HUB/3" is two hours out of touch; "Find Inverter" carries its id,
    // blank and slash included, to the setup screen's argument.
    void offlineHubAndFindInverter()
    {
        QVERIFY(openDevices("demo@kelvora.example", kNarrow, "KV HUB/3"));
        QTRY_COMPARE_WITH_TIMEOUT(text("selectedLastSeen"), QString("Last seen: 2 hours ago"), 10000);
        QCOMPARE(text("selectedHubId"), QString("KV HUB/3"));
        QCOMPARE(text("selectedStatusText"), QString("Offline"));
        QCOMPARE(text("selectedConsentValue"), QString("Granted"));
        settle();
        m_ui->saveScreenshot("devices_offline_900x640");
        m_ui->resize(kWide);
        QTRY_VERIFY(item("wideLayout"));
        settle();
        m_ui->saveScreenshot("devices_offline_1280x800");

        m_ui->click(item("findInverter"));
        QTRY_VERIFY(router()->location().startsWith("/inverter-setup?device_id="));
        QCOMPARE(router()->location(), QString("/inverter-setup?device_id=KV%20HUB%2F3"));
        const QVariantMap route = router()->routeFor(router()->location());
        QCOMPARE(route.value("arguments").toMap().value("deviceId").toString(), QString("KV HUB/3"));
    }

    void onlineNarrow()
    {
        QVERIFY(openDevices("demo@kelvora.example", kNarrow));
        QTRY_COMPARE_WITH_TIMEOUT(text("selectedStatusText"), QString("LIVE"), 10000);
        QTRY_VERIFY(item("rowId_0"));
        settle();
        m_ui->saveScreenshot("devices_online_900x640");
    }

    // An account without hubs: the empty-state card, no "Find Inverter",
    // an empty list, and no summary request.
    void noneSelected_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << kWide;
        QTest::newRow("900x640") << kNarrow;
    }
    void noneSelected()
    {
        QFETCH(QSize, size);
        QVERIFY(openDevices("empty@kelvora.example", size));
        QTRY_VERIFY(item("emptyCard"));
        QCOMPARE(text("emptyText"), QString("No device selected yet"));
        QVERIFY(!item("selectedHubCard"));
        QVERIFY(!item("findInverter"));
        QVERIFY(item("pairNewHub"));
        QVERIFY(!item("deviceRow_0"));
        settle();
        m_ui->saveScreenshot(QStringLiteral("devices_none_%1x%2").arg(size.width()).arg(size.height()));
        QCOMPARE(m_summaryRequests.size(), 0);
        m_ui->click(item("selectButton"));
        QTRY_COMPARE(router()->location(), QString("/device-picker"));
    }
};

QTEST_MAIN(TestDevicesScreen)
#include "tst_devices_screen.moc"
