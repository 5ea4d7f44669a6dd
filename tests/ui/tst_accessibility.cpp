// Each page as a screen reader finds it, in the real root view signed in
// against the local backend: every control that takes a click or a key has
// an accessible interface with a role that says what it is and a name; and
// Tab, sent to the window, reaches the page's controls in reading order.

#include <QAccessible>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "dev_backend.h"
#include "qml_harness.h"
#include "signed_in_ui.h"

#include <memory>

namespace {

const QString kAppKey = QStringLiteral("a11y-ui-app-key");

// What a person can act on, now or once it is enabled (a reader names a
// dimmed control too): buttons, switches, sliders, fields, and any item
// that takes the keyboard by Tab.
bool takesInput(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickSlider") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickComboBox"))
        return true;
    return item->activeFocusOnTab();
}

bool shown(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    return item->width() > 0 && item->height() > 0;
}

void collectControls(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (takesInput(item) && shown(item))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectControls(child, out);
}

QString describe(const QQuickItem *item)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
             item->property("text").toString());
}

const QList<QAccessible::Role> kNoRole{QAccessible::NoRole, QAccessible::Client, QAccessible::Pane,
                                       QAccessible::StaticText, QAccessible::Graphic};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;

    QQuickItem *item(const QString &name) const { return m_ui->find(name); }

    bool open(const QString &route, const QString &ready)
    {
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_backend->baseUrl().toString(), kAppKey});
        if (!storeSignIn(*m_backend, kAppKey))
            return false;
        rootAppRouter()->go(route);
        if (!m_ui->loadRoot(QSize(1280, 1400)))
            return false;
        // The restored session chooses the hub, and the hub pages load again for it.
        if (!QTest::qWaitFor([&] { return item(ready) && m_ui->scope().read(selectedDeviceIdProvider).has_value(); },
                             15000))
            return false;
        // As when a screen reader starts: the controls on screen publish
        // their roles (offscreen, Qt has no reader to ask).
        QAccessible::setActive(true);
        return true;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        m_backend = startUiBackend({.appKey = kAppKey});
        QVERIFY(m_backend);
    }

    void cleanupTestCase() { m_backend.reset(); }

    void cleanup()
    {
        m_ui.reset();
        forgetSignIn();
    }

    void everyControlHasANameAndARole_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("ready"); // shown once the page has its data
        QTest::addColumn<QStringList>("among"); // controls the walk must find, named
        QTest::newRow("home") << "/home" << "homeBody"
                              << QStringList{"railItem_home", "deviceLabel", "livePill", "refreshButton", "consentCard",
                                             "energyChart", "legend_pv_w", "viewRecommendations"};
        QTest::newRow("devices") << "/devices" << "deviceList"
                                 << QStringList{"searchField", "deviceList", "selectedHubTop", "selectedConsent",
                                                "pairNewHub"};
        QTest::newRow("control") << "/control" << "surplusCard"
                                 << QStringList{"modeTile", "autoSwitch", "planTabs", "planTab_0", "powerSlider",
                                                "confirmButton", "timeline"};
        QTest::newRow("history") << "/history" << "historyScreen"
                                 << QStringList{"spanTabs", "spanTab_1", "previousPeriod", "nextPeriod", "showToday",
                                                "dateField", "openCalendar"};
        QTest::newRow("rewards") << "/rewards" << "linkCard" << QStringList{"saleLink"};
        QTest::newRow("settings") << "/settings" << "settingsScreen"
                                  << QStringList{"topBarBack", "pollingRow", "notificationsSwitch", "exportLogsRow",
                                                 "aiCardHeader", "signOutButton", "privacyLink"};
        QTest::newRow("recommendations") << "/ai-recommendations" << "recCard_sell"
                                         << QStringList{"recsBack", "recCardDetails_sell"};
        QTest::newRow("sell details") << "/rec/sell" << "recDetailsCard" << QStringList{"recBack", "recApplyButton"};
        QTest::newRow("inverter") << "/inverter-setup?device_id=KV-HUB-0001" << "saveButton"
                                  << QStringList{"manualOption0", "saveButton", "laterButton"};
        QTest::newRow("consent") << "/consent-privacy" << "consentPrivacyScreen"
                                 << QStringList{"consentBack", "changeConsentButton"};
        QTest::newRow("sell eKWH") << "/sell-kvt" << "balanceCard" << QStringList{"openTransakSetup"};
    }
    void everyControlHasANameAndARole()
    {
        QFETCH(QString, route);
        QFETCH(QString, ready);
        QFETCH(QStringList, among);
        QVERIFY(open(route, ready));

        QList<QQuickItem *> controls;
        collectControls(m_ui->window()->contentItem(), controls);
        QStringList unnamed;
        QStringList named;
        for (QQuickItem *control : std::as_const(controls)) {
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
            if (!reader || kNoRole.contains(reader->role()) || reader->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << describe(control) + QStringLiteral(" role %1").arg(reader ? int(reader->role()) : -1);
            else
                named << control->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n"))));
        for (const QString &name : std::as_const(among))
            QVERIFY2(named.contains(name), qPrintable(name + QStringLiteral(" not found among ") + named.join(", ")));
    }

    // Tab, sent to the window, goes through the page's controls in reading
    // order (after the rail, on a console section) and comes round again.
    void tabGoesRoundInReadingOrder_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("ready"); // enabled once the page has its data (comma-separated)
        QTest::addColumn<QStringList>("order");
        const QStringList rail{"railItem_home",    "railItem_devices", "railItem_control",
                               "railItem_history", "railItem_rewards", "railItem_settings"};
        QTest::newRow("home") << "/home" << "viewRecommendations"
                              << rail + QStringList{"deviceLabel", "livePill", "refreshButton", "consentCard",
                                                    "energyChart", "legend_export_w", "legend_pv_w", "legend_power_w",
                                                    "legend_battery_soc", "viewRecommendations"};
        // In AI auto mode the manual controls are off and out of the round.
        QTest::newRow("control") << "/control" << "modeTile" << rail + QStringList{"autoSwitch", "modeTile"};
        QTest::newRow("settings") << "/settings" << "signOutButton"
                                  << rail + QStringList{"topBarBack", "pollingRow", "offlineSwitch",
                                                        "notificationsSwitch", "keepInTraySwitch", "exportLogsRow",
                                                        "deleteHistoryRow", "aiCardHeader", "networkCardHeader",
                                                        "supportLink", "signOutButton", "termsLink", "privacyLink"};
        QTest::newRow("history") << "/history" << "showToday"
                                 << rail
                                        + QStringList{"spanTabs", "previousPeriod", "showToday", "dateField",
                                                      "openCalendar"};
        QTest::newRow("devices") << "/devices" << "pairNewHub"
                                 << rail + QStringList{"searchField", "selectedHubTop", "selectedConsent",
                                                       "pairNewHub", "findInverter", "returnToOnboarding",
                                                       "deviceRow_0"};
        // Refresh is on once the search has ended, Save once the hub's stored
        // profile is in (the options are built anew with it).
        QTest::newRow("inverter") << "/inverter-setup?device_id=KV-HUB-0001" << "refreshButton,saveButton"
                                  << QStringList{"inverterSetupBack", "refreshButton", "manualOption0", "manualOption1",
                                                 "manualOption2", "manualOption3", "manualOption4", "manualOption5",
                                                 "saveButton", "laterButton"};
    }
    void tabGoesRoundInReadingOrder()
    {
        QFETCH(QString, route);
        QFETCH(QString, ready);
        QFETCH(QStringList, order);
        const QStringList readyNames = ready.split(',');
        QVERIFY(open(route, readyNames.first()));
        for (const QString &name : readyNames)
            QTRY_VERIFY_WITH_TIMEOUT(item(name) && item(name)->isEnabled(), 15000);

        // Twice round, and then some: where it starts does not matter.
        QStringList seen;
        for (int i = 0; i < 2 * order.size() + 2; ++i) {
            QTest::keyClick(m_ui->window(), Qt::Key_Tab);
            QQuickItem *at = m_ui->window()->activeFocusItem();
            while (at && at->objectName().isEmpty())
                at = at->parentItem();
            seen << (at ? at->objectName() : QStringLiteral("(none)"));
        }
        const QString round = seen.join(" ");
        // Controls whose state depends on the data (Save before a choice) may join the round.
        seen.removeIf([&order](const QString &name) { return !order.contains(name); });
        const qsizetype first = seen.indexOf(order.first());
        QVERIFY2(first >= 0 && first + order.size() < seen.size(), qPrintable(seen.join(" ")));
        QVERIFY2(seen.mid(first, order.size()) == order, qPrintable(round));
        QCOMPARE(seen.at(first + order.size()), order.first());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
