// Choosing a hub on the selected-device controller against the real summary
// feed and a recording HTTP server on loopback: one summary request for the
// chosen hub, and never the previous hub's summary under the new id.

#include <QtTest>

#include <QTemporaryDir>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "core/storage/preferences_store.h"
#include "features/settings/settings_model.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "support/test_scope.h"

using namespace std::chrono_literals;

namespace {

// The hub id of a request path "/v1/app/devices/<id>/summary", decoded.
QString hubOf(const RecordedRequest &request)
{
    return QUrl::fromPercentEncoding(request.path.split('/').value(4));
}

// Each summary names its hub in its status and its region.
ScriptedResponse answerFor(const RecordedRequest &request)
{
    return ScriptedResponse::json(200, QJsonObject{{"device_status", "status of " + hubOf(request)},
                                                   {"ai", QJsonObject{{"region", "region of " + hubOf(request)}}}})
        .after(150);
}

} // namespace

class TestChooseHub : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<Scope> m_scope;
    // What a screen would show after each change: the selected hub and the
    // summary's status when the feed shows data.
    QStringList m_seen;
    std::optional<Subscription> m_summary;
    std::optional<Subscription> m_selected;

    SelectedDeviceController *selection() { return m_scope->controller(selectedDeviceProvider); }

    int summaryRequestsFor(const QString &hub) const
    {
        int n = 0;
        for (const RecordedRequest &request : m_server->requests())
            n += request.path.endsWith("/summary") && hubOf(request) == hub ? 1 : 0;
        return n;
    }

    void record()
    {
        const SummaryFeedValue value = m_scope->read(dashboardSummaryProvider);
        const QString hub = m_scope->read(selectedDeviceProvider);
        const std::optional<DeviceSummary> summary = summaryOrNull(value);
        const bool shown = value.shown() == SummaryFeedValue::Status::Data && summary;
        m_seen << hub + " | " + (shown ? summary->deviceStatus : QStringLiteral("nothing"));
    }

    // The feed watched with hub-A's summary in, as a screen holds it.
    void startOnHubA()
    {
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider, AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        m_scope->overrideWithFactory(authControllerProvider, [](Ref &) { return std::make_unique<FixedSession>(); });
        m_scope->overrideWith(feedPausesProvider, FeedPauses{10s, 15s});
        selection()->setDevice(QStringLiteral("hub A"));
        m_summary.emplace(m_scope->watch(dashboardSummaryProvider, [this] { record(); }));
        m_selected.emplace(m_scope->watch(selectedDeviceProvider, [this] { record(); }));
        QTRY_VERIFY(m_seen.contains("hub A | status of hub A"));
        m_seen.clear();
    }

private slots:
    void init()
    {
        m_dataDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir->path()));
        PreferencesStore::resetInstance();
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler(answerFor);
        m_seen.clear();
    }

    void cleanup()
    {
        m_summary.reset();
        m_selected.reset();
        m_scope.reset();
        settleAfterTeardown();
        PreferencesStore::resetInstance();
        m_server.reset();
    }

    void anotherHubIsFetchedOnce_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("plain") << "hub/B";
        QTest::newRow("blanks around") << "  hub/B ";
    }
    void anotherHubIsFetchedOnce()
    {
        QFETCH(QString, chosen);
        startOnHubA();
        selection()->chooseDevice(chosen);
        QCOMPARE(m_scope->read(selectedDeviceProvider), QString("hub/B"));
        QTRY_VERIFY(m_seen.contains("hub/B | status of hub/B"));
        QTest::qWait(400); // a second fetch would have been answered by now
        QCOMPARE(summaryRequestsFor("hub/B"), 1);
        QCOMPARE(summaryRequestsFor("hub A"), 1);
        // Between the choice and B's summary: nothing, never A's figures.
        QCOMPARE(m_seen.first(), QString("hub/B | nothing"));
        for (const QString &line : std::as_const(m_seen))
            QVERIFY2(!line.contains("status of hub A"), qPrintable(m_seen.join("\n")));
    }

    // The hub already selected: the feed restarts with one request and the
    // summary stays shown meanwhile.
    void sameHubRestartsTheFeedOnce()
    {
        startOnHubA();
        selection()->chooseDevice(QStringLiteral("hub A"));
        QTRY_COMPARE(summaryRequestsFor("hub A"), 2);
        QTest::qWait(400);
        QCOMPARE(summaryRequestsFor("hub A"), 2);
        for (const QString &line : std::as_const(m_seen))
            QCOMPARE(line, QString("hub A | status of hub A"));
    }

    // A page that keeps the last summary while the feed reloads (settings)
    // shows nothing of hub A's once hub B is chosen, then B's.
    void keptSummaryIsNotShownUnderTheNewHub()
    {
        startOnHubA();
        Scope::setRoot(m_scope.get());
        auto model = std::make_unique<SettingsModel>();
        QTRY_COMPARE(model->view().regionValue, QString("region of hub A"));
        QStringList regions;
        connect(model.get(), &SettingsModel::viewChanged, this,
                [&] { regions << m_scope->read(selectedDeviceProvider) + " | " + model->view().regionValue; });
        selection()->chooseDevice(QStringLiteral("hub/B"));
        QTRY_COMPARE(model->view().regionValue, QString("region of hub/B"));
        for (const QString &line : std::as_const(regions))
            QVERIFY2(!line.contains("region of hub A"), qPrintable(regions.join("\n")));
        model.reset();
        Scope::setRoot(nullptr);
    }
};

QTEST_MAIN(TestChooseHub)
#include "tst_choose_hub.moc"
