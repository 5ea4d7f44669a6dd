// Change Consent's model against a real HTTP peer through the real summary
// feed and device API: where the switch starts, and the save flow through
// failure, delay and success, including a page closed on the way.

#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "core/storage/preferences_store.h"
#include "features/consent/change_consent_model.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "support/test_scope.h"

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kHub = QStringLiteral("hub-1");
const QByteArray kConsentPath = "/v1/app/devices/hub-1/consent";
const QString kUnable = QStringLiteral("Unable to update consent right now");

// What the user does with the switch right after the page opens.
enum class Touch { None, Off, On };

} // namespace

Q_DECLARE_METATYPE(Touch)
Q_DECLARE_METATYPE(ScriptedResponse)

class TestChangeConsent : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<Scope> m_scope;
    // Stands for Consent & Privacy under the change page: it keeps the feed
    // running, so a restart shows as a new summary request.
    std::optional<Subscription> m_pageBelow;

    QJsonValue m_hubConsent = true; // "consent"."allowed" of the summaries; Undefined: no entry
    int m_summaryDelayMs = 0;
    ScriptedResponse m_consentAnswer = ScriptedResponse::json(200, QJsonObject{{"ok", true}});

    AppRouter *router() { return rootAppRouter(); }

    ScriptedResponse answer(const RecordedRequest &request)
    {
        if (request.path.endsWith("/summary")) {
            QJsonObject consent;
            if (!m_hubConsent.isUndefined())
                consent.insert("allowed", m_hubConsent);
            return ScriptedResponse::json(200, QJsonObject{{"device_id", kHub}, {"consent", consent}})
                .after(m_summaryDelayMs);
        }
        if (request.path == kConsentPath && request.method == "POST")
            return m_consentAnswer;
        return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
    }

    QList<RecordedRequest> requestsTo(const QByteArray &suffix) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_server->requests())
            if (r.path.endsWith(suffix))
                out << r;
        return out;
    }
    int summaryRequests() const { return int(requestsTo("/summary").size()); }
    int consentRequests() const { return int(requestsTo("/consent").size()); }

    void selectHub(const QString &id) { m_scope->controller(selectedDeviceProvider)->setDevice(id); }
    void watchFromBelow()
    {
        m_pageBelow = m_scope->watch(consentAllowedProvider, [] { });
    }
    // The feed's latest run has delivered its summary.
    bool summaryLanded() { return m_scope->read(dashboardSummaryProvider).hasData(); }

    static QJsonObject body(bool allowed)
    {
        return QJsonObject{{"allowed", allowed},
                           {"reason", allowed ? "user_opt_in" : "user_revoked"},
                           {"policy_version", "mobile_v1"}};
    }

private slots:
    void init()
    {
        m_hubConsent = true;
        m_summaryDelayMs = 0;
        m_consentAnswer = ScriptedResponse::json(200, QJsonObject{{"ok", true}});
        m_dataDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir->path()));
        PreferencesStore::resetInstance();
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &r) { return answer(r); });
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider, AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        m_scope->overrideWithFactory(authControllerProvider,
                                     [](Ref &) { return std::make_unique<FixedSession>(); });
        // Only restarts fetch again during a test.
        m_scope->overrideWith(feedPausesProvider, FeedPauses{60s, 60s});
        Scope::setRoot(m_scope.get());
        auto session = m_scope->watch(authControllerProvider, [] { });
        QTRY_VERIFY(m_scope->read(authControllerProvider).hasData());
        selectHub(kHub);
        router()->go(QStringLiteral("/consent-privacy"));
        router()->push(QStringLiteral("/change-consent"));
    }

    void cleanup()
    {
        m_pageBelow.reset();
        Scope::setRoot(nullptr);
        m_scope.reset();
        settleAfterTeardown();
        PreferencesStore::resetInstance();
        m_server.reset();
    }

    // Where the switch starts and what Save sends: the hub's consent until
    // the user touches the switch, the user's choice after; nothing while
    // neither is known.
    void initialValue_data()
    {
        QTest::addColumn<bool>("summaryFirst"); // the summary arrived before the page opened
        QTest::addColumn<QJsonValue>("hubConsent");
        QTest::addColumn<Touch>("touch");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("sent"); // -1: Save sends nothing

        QTest::newRow("summary first, granted") << true << QJsonValue(true) << Touch::None << true << 1;
        QTest::newRow("summary first, revoked") << true << QJsonValue(false) << Touch::None << false << 0;
        QTest::newRow("summary first, granted, turned off") << true << QJsonValue(true) << Touch::Off << false << 0;
        QTest::newRow("summary first, no entry")
            << true << QJsonValue(QJsonValue::Undefined) << Touch::None << false << -1;
        QTest::newRow("summary first, text entry") << true << QJsonValue("true") << Touch::None << false << -1;
        QTest::newRow("summary first, no entry, turned on")
            << true << QJsonValue(QJsonValue::Undefined) << Touch::On << true << 1;
        // Opened before the first summary: it must not revoke a consent it has not seen yet.
        QTest::newRow("summary later, granted") << false << QJsonValue(true) << Touch::None << true << 1;
        QTest::newRow("summary later, revoked") << false << QJsonValue(false) << Touch::None << false << 0;
        QTest::newRow("summary later, granted, turned off first")
            << false << QJsonValue(true) << Touch::Off << false << 0;
        QTest::newRow("summary later, revoked, turned on first")
            << false << QJsonValue(false) << Touch::On << true << 1;
        QTest::newRow("summary later, no entry")
            << false << QJsonValue(QJsonValue::Undefined) << Touch::None << false << -1;
    }
    void initialValue()
    {
        QFETCH(bool, summaryFirst);
        QFETCH(QJsonValue, hubConsent);
        QFETCH(Touch, touch);
        QFETCH(bool, switchOn);
        QFETCH(int, sent);
        m_hubConsent = hubConsent;
        m_summaryDelayMs = summaryFirst ? 0 : 300;

        watchFromBelow();
        if (summaryFirst)
            QTRY_VERIFY(summaryLanded());
        ChangeConsentModel model;
        if (touch != Touch::None)
            model.toggle(touch == Touch::On);
        if (!summaryFirst) {
            QVERIFY(!summaryLanded());
            QCOMPARE(model.view().switchOn, touch == Touch::On);
            QCOMPARE(model.view().canSave, touch != Touch::None); // Save waits for the hub or the user
            QTRY_VERIFY(summaryLanded());
        }
        QCOMPARE(model.view().switchOn, switchOn);
        QCOMPARE(model.view().canSave, sent >= 0);

        model.save();
        if (sent < 0) {
            QTest::qWait(100);
            QCOMPARE(consentRequests(), 0);
            QVERIFY(!model.view().saving);
            return;
        }
        QTRY_COMPARE(consentRequests(), 1);
        QCOMPARE(requestsTo("/consent").first().jsonBody(), body(sent == 1));
        QTRY_VERIFY(model.view().done);
    }

    // Untouched, the switch keeps following the hub; once touched, it stays.
    void followsTheHubUntilTouched()
    {
        watchFromBelow();
        ChangeConsentModel model;
        QTRY_VERIFY(model.view().switchOn);
        m_hubConsent = false;
        m_scope->invalidate(dashboardSummaryProvider);
        QTRY_VERIFY(!model.view().switchOn);
        model.toggleFromKeyboard(false);
        QVERIFY(model.view().switchOn);
        model.toggleFromKeyboard(true); // a held Space acts once
        QVERIFY(model.view().switchOn);
        m_scope->invalidate(dashboardSummaryProvider);
        QTRY_VERIFY(summaryLanded());
        QCOMPARE(summaryRequests(), 3);
        QVERIFY(model.view().switchOn);
    }

    // Without a hub: "Select a device first" from the start, and Save sends
    // nothing and changes nothing.
    void noHubSendsNothing_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::newRow("none") << QString();
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    void noHubSendsNothing()
    {
        QFETCH(QString, hub);
        selectHub(hub);
        ChangeConsentModel model;
        QCOMPARE(model.view().errorText, QStringLiteral("Select a device first"));
        model.toggle(true);
        QCOMPARE(model.view().errorText, QStringLiteral("Select a device first"));
        QSignalSpy changes(&model, &ChangeConsentModel::viewChanged);
        model.save();
        QVERIFY(!model.view().saving);
        QCOMPARE(model.view().saveLabel, QStringLiteral("Save"));
        QCOMPARE(changes.size(), 0);
        QTest::qWait(100);
        QCOMPARE(consentRequests(), 0);
    }

    // A failed request leaves the edit view with the error and the choice
    // as it was; Save again retries the same choice and clears the error.
    void failureThenRetry_data()
    {
        QTest::addColumn<ScriptedResponse>("failure");
        QTest::newRow("server error") << ScriptedResponse::json(500, QJsonObject{{"detail", "boom"}});
        QTest::newRow("forbidden") << ScriptedResponse::json(403, QJsonObject{{"detail", "forbidden"}});
        QTest::newRow("hang-up") << ScriptedResponse::hangup();
    }
    void failureThenRetry()
    {
        QFETCH(ScriptedResponse, failure);
        watchFromBelow();
        QTRY_VERIFY(summaryLanded());
        ChangeConsentModel model;
        model.toggle(false);
        m_consentAnswer = failure;
        model.save();
        QTRY_COMPARE(model.view().errorText, kUnable);
        QVERIFY(!model.view().saving);
        QVERIFY(!model.view().done);
        QVERIFY(model.view().canSave);
        QCOMPARE(model.view().saveLabel, QStringLiteral("Save"));
        QVERIFY(!model.view().switchOn);
        QCOMPARE(summaryRequests(), 1); // a failure restarts nothing

        m_consentAnswer = ScriptedResponse::json(200, QJsonObject{}).after(200);
        model.save();
        QCOMPARE(model.view().errorText, QString());
        QVERIFY(model.view().saving);
        QTRY_VERIFY(model.view().done);
        const QList<RecordedRequest> sent = requestsTo("/consent");
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.last().jsonBody(), body(false));
        QCOMPARE(sent.last().method, QByteArray("POST"));
    }

    // While a save runs: "Saving...", Save refused (click and Enter), the
    // switch still usable; the thumbs-up keeps the colour of what was sent.
    void singleFlight()
    {
        watchFromBelow();
        QTRY_VERIFY(summaryLanded());
        ChangeConsentModel model;
        QVERIFY(model.view().switchOn);
        m_consentAnswer = ScriptedResponse::json(200, QJsonObject{}).after(400);
        model.save();
        QVERIFY(model.view().saving);
        QCOMPARE(model.view().saveLabel, QStringLiteral("Saving..."));
        QVERIFY(!model.view().canSave);
        model.save();
        model.saveFromKeyboard(false);
        model.toggle(false);
        QVERIFY(!model.view().switchOn);
        QVERIFY(!model.view().canSave);
        QTRY_VERIFY(model.view().done);
        QCOMPARE(model.view().thumbColor, QColor(0xFF21D4FF));
        model.toggle(true); // the done view takes no more input
        model.save();
        QTest::qWait(100);
        QCOMPARE(consentRequests(), 1);
        QCOMPARE(requestsTo("/consent").first().jsonBody(), body(true));
    }

    // Success: the feed fetches again at once, "Consent Updated" stays
    // 900 ms, then the page goes back to where it came from.
    void successShowsDoneThenGoesBack_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("pushed from Consent & Privacy") << true << QStringList{"/consent-privacy"};
        QTest::newRow("reached directly") << false << QStringList{"/consent-privacy"};
    }
    void successShowsDoneThenGoesBack()
    {
        QFETCH(bool, pushed);
        QFETCH(QStringList, after);
        if (!pushed)
            router()->go(QStringLiteral("/change-consent"));
        watchFromBelow();
        QTRY_VERIFY(summaryLanded());
        ChangeConsentModel model;
        model.toggle(false);
        const QStringList before = router()->stack();
        model.save();
        QTRY_VERIFY(model.view().done);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(model.view().thumbColor, QColor(0xFFFF5C5C));
        QTRY_COMPARE(summaryRequests(), 2); // restarted at once
        QTest::qWait(500);
        QCOMPARE(router()->stack(), before);
        QTRY_COMPARE_WITH_TIMEOUT(router()->stack(), after, 2000);
        QVERIFY2(clock.elapsed() >= 850, qPrintable(QString::number(clock.elapsed())));
    }

    // Closed while the request runs: the answer still restarts the feed,
    // but nothing navigates.
    void closedDuringTheRequest()
    {
        watchFromBelow();
        QTRY_VERIFY(summaryLanded());
        auto model = std::make_unique<ChangeConsentModel>();
        model->toggle(false);
        m_consentAnswer = ScriptedResponse::json(200, QJsonObject{}).after(300);
        model->save();
        QTRY_COMPARE(consentRequests(), 1);
        router()->pop();
        model.reset();
        QTRY_COMPARE(summaryRequests(), 2);
        QTest::qWait(1200);
        QCOMPARE(router()->stack(), QStringList{"/consent-privacy"});
        QCOMPARE(summaryRequests(), 2);
    }

    // A failed request for a closed page restarts nothing and shows nothing.
    void closedDuringAFailingRequest()
    {
        watchFromBelow();
        QTRY_VERIFY(summaryLanded());
        auto model = std::make_unique<ChangeConsentModel>();
        m_consentAnswer = ScriptedResponse::json(500, QJsonObject{}).after(300);
        model->save();
        QTRY_COMPARE(consentRequests(), 1);
        model.reset();
        QTRY_VERIFY(m_server->pendingAnswers() == 0);
        QTest::qWait(200);
        QCOMPARE(summaryRequests(), 1);
    }

    // Closed during the 900 ms of "Consent Updated": nothing further happens.
    void closedDuringTheDoneView()
    {
        watchFromBelow();
        QTRY_VERIFY(summaryLanded());
        auto model = std::make_unique<ChangeConsentModel>();
        model->save();
        QTRY_VERIFY(model->view().done);
        router()->go(QStringLiteral("/settings"));
        model.reset();
        QTest::qWait(1200);
        QCOMPARE(router()->stack(), QStringList{"/settings"});
    }
};

QTEST_MAIN(TestChangeConsent)
#include "tst_change_consent.moc"
