#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "features/home/home_model.h"

class TestHomeModel : public QObject
{
    Q_OBJECT
private slots:
    void exposesTheView()
    {
        HomeModel model;
        QCOMPARE(model.page(), HomeModel::Page::Loading);
        QSignalSpy changed(&model, &HomeModel::viewChanged);
        DeviceSummary summary;
        summary.consent = QJsonObject{{"allowed", false}};
        summary.latest = QJsonObject{{"payload", QJsonObject{{"export_w", 1500}, {"ai_action", "sell"}}}};
        model.showFeeds(home::Page::Data, "hub-7", summary, {}, std::nullopt);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.page(), HomeModel::Page::Data);
        QCOMPARE(model.deviceText(), QString("Device: hub-7"));
        QCOMPARE(model.consentValue(), QString("Denied"));
        QCOMPARE(model.consentIcon(), QString("cancel_circle"));
        QVERIFY(!model.consentGlow());
        const QVariantList cards = model.cards();
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards[0].toMap().value("value").toString(), QString("+1500 W"));
        QCOMPARE(cards[1].toMap().value("footer").toString(), QString("Confirm"));
        QCOMPARE(cards[3].toMap().value("value").toString(), QString("Sell Excess Power"));
        QCOMPARE(cards[3].toMap().value("compact").toBool(), true);

        model.showFeeds(home::Page::Error, "hub-7", summary, "ApiError [connection error]: refused", std::nullopt);
        QCOMPARE(model.page(), HomeModel::Page::Error);
        QCOMPARE(model.errorMessage(),
                 QString("Could not reach the backend just now. Check the connection and try again."));
        QCOMPARE(model.pillText(), QString("Offline"));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("device label and pill") << "openDevicePicker" << "/device-picker";
        QTest::newRow("consent card") << "openConsent" << "/consent-privacy";
        QTest::newRow("recommendations") << "openRecommendations" << "/ai-recommendations";
    }
    void navigation()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        rootAppRouter()->push("/home");
        rootAppRouter()->push("/control");
        HomeModel model;
        QVERIFY(QMetaObject::invokeMethod(&model, action.toLatin1().constData()));
        // A go: the stack holds the target alone.
        QCOMPARE(rootAppRouter()->stack(), QStringList{path});
    }

    void refreshSpinnerEndsAfter120ms()
    {
        HomeModel model;
        QSignalSpy spinner(&model, &HomeModel::refreshingChanged);
        QElapsedTimer clock;
        clock.start();
        model.refresh();
        QVERIFY(model.refreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!model.refreshing(), 1000);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 114, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(spinner.count(), 2);
    }

    void laterRefreshKeepsTheSpinner()
    {
        HomeModel model;
        model.refresh();
        QTest::qWait(80);
        QElapsedTimer clock;
        clock.start();
        model.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!model.refreshing(), 1000);
        QVERIFY2(clock.elapsed() >= 114, qPrintable(QString::number(clock.elapsed())));
    }

    void closedMidRefreshDoesNothing()
    {
        auto *model = new HomeModel;
        model->refresh();
        delete model;
        QTest::qWait(200); // the pending step must not touch the deleted model
    }
};

QTEST_MAIN(TestHomeModel)
#include "tst_home_model.moc"
