#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <functional>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/hub_feed.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "recording_server.h"
#include "task_helpers.h"

#include <memory>
#include <optional>

namespace {

// The account and both feed answers carry this id, but the expected label "Device: hub-1" is
// spelled out in the tests, so the two must change together.
const QString kHub = QStringLiteral("hub-1");
// Expected when the summary request is answered with 403.
const QString kForbiddenText =
    QStringLiteral("Live backend data is unavailable right now. The node can still be paired locally.");
// Expected when no server answers at all, as opposed to one that refuses.
const QString kUnreachableText =
    QStringLiteral("Could not reach the backend just now. Check the connection and try again.");

// The clock the server's answers are written against; each test sets it
// once, so polls within a test carry the same times.
QDateTime serverNow = QDateTime::currentDateTimeUtc();

// Gives a UTC time with milliseconds, so many seconds before serverNow; isoAgo(0) is serverNow
// itself. Reading the clock here instead would make every poll differ and break
// equalPollsDrawNothing().
QString isoAgo(qint64 secs)
{
    return serverNow.addSecs(-secs).toString(Qt::ISODateWithMs);
}

// The expected texts are derived from these figures: a sample 120 s old reads "Updated 2m ago", a
// last-seen time 600 s old reads "10m ago". The trace holds 1000 W for 1200 s, which is 1000 ×
// 1200 / 3600 = 333 Wh, shown as "0.3 kWh".
QJsonObject summaryJson()
{
    return QJsonObject{
        {"device_id", kHub},
        {"device_status", "active"},
        {"last_seen_ts", isoAgo(600)},
        {"kpis", QJsonObject{{"events_24h", 14}}},
        {"consent", QJsonObject{{"allowed", true}}},
        {"latest", QJsonObject{{"ts", isoAgo(120)},
                               {"payload", QJsonObject{{"export_w", 1500}, {"pv_w", 4200}, {"power_w", 2700},
                                                       {"battery_soc", 64}, {"ai_action", "SELL"}}}}},
        {"ai", QJsonObject{}},
        {"traces", QJsonObject{{"export_w", QJsonObject{{"ts", QJsonArray{isoAgo(1200), isoAgo(0)}},
                                                         {"values", QJsonArray{1000, 1000}}}}}},
    };
}

// A registered oracle with no reference price yet, which is why the page is expected to show
// "Price pending" beside the next action.
QJsonObject oracleJson()
{
    return QJsonObject{
        {"device_id", kHub},
        {"oracle", "0x9fA3b2C4d5E6f708192a3B4c5D6e7F8091a2B3c4"},
        {"beneficiary_wallet", "0x1234567890abcdef1234"},
        {"oracle_registered", true},
        {"oracle_ready", false},
        {"next_action", "set_reference_price"},
        {"ekwh_balance", QJsonObject{{"display", 12.34}, {"symbol", "eKWH"}}},
        {"reference_price", QJsonObject{{"set", false}}},
    };
}

} // namespace

// The home dashboard in the real root view, signed in through the real
// session restore (token in the credential store, account from the server),
// with both feeds polling a recording HTTP server on loopback.
class TestHomeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<QmlHarness> m_ui;
    // What the server answers.
    QJsonArray m_devices{kHub};
    int m_summaryStatus = 200;
    int m_slowFromSummary = 0; // 0: every summary answers at once
    QString m_markup;          // non-empty: the hub status and AI action hold this
    bool m_neverReported = false; // the summary has no sample and no last-seen time
    mutable int m_summariesServed = 0;
    int m_exportBump = 0;

    // Tests also use a null result as proof that a part of the page is absent, as in
    // !item("homeBody").
    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }
    QString text(const char *name) const { return QmlHarness::textOf(item(name)); }

    // Matches the end of the path, so the leading slash matters: "/summary" leaves out
    // "/rwa-summary", while "summary" counts both.
    int requestsTo(const QString &endpoint) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server->requests())
            n += r.path.endsWith(endpoint.toUtf8()) ? 1 : 0;
        return n;
    }

    ScriptedResponse answer(const RecordedRequest &request) const
    {
        if (request.path == "/v1/app/auth/me") {
            return ScriptedResponse::json(
                200,
                QJsonObject{{"user",
                             QJsonObject{{"id", 7},
                                         {"email", "owner@kelvora.example"},
                                         {"default_device_id", m_devices.isEmpty() ? QJsonValue() : m_devices.first()},
                                         {"devices", m_devices}}}});
        }
        if (request.path.endsWith("/rwa-summary"))
            return ScriptedResponse::json(200, oracleJson());
        if (request.path.endsWith("/summary")) {
            if (m_summaryStatus != 200)
                return ScriptedResponse::json(m_summaryStatus, QJsonObject{{"detail", "forbidden"}});
            QJsonObject summary = summaryJson();
            if (!m_markup.isEmpty()) {
                summary["device_status"] = m_markup;
                QJsonObject latest = summary["latest"].toObject();
                QJsonObject payload = latest["payload"].toObject();
                payload["ai_action"] = m_markup;
                latest["payload"] = payload;
                summary["latest"] = latest;
            }
            if (m_exportBump) {
                // A later sample: a new export figure and a longer trace.
                QJsonObject latest = summary["latest"].toObject();
                QJsonObject payload = latest["payload"].toObject();
                payload["export_w"] = 1500 + m_exportBump;
                latest["payload"] = payload;
                summary["latest"] = latest;
                summary["traces"] = QJsonObject{
                    {"export_w", QJsonObject{{"ts", QJsonArray{isoAgo(1200), isoAgo(600), isoAgo(0)}},
                                             {"values", QJsonArray{1000, 1000, 1000 + m_exportBump}}}}};
            }
            if (m_neverReported) {
                summary.remove("latest");
                summary.remove("last_seen_ts");
                summary.remove("traces");
            }
            const ScriptedResponse ok = ScriptedResponse::json(200, summary);
            ++m_summariesServed;
            return m_slowFromSummary && m_summariesServed >= m_slowFromSummary ? ok.after(600) : ok;
        }
        return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
    }

    // Opens /home signed in; false when the root view or the credential store fails.
    bool openHome(std::optional<FeedPauses> pauses = std::nullopt)
    {
        // Needs the server from init(), whose base URL goes into the app's environment.
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        // Set before the root view loads, so the feeds start with these pauses. Without an
        // argument the app's own pauses apply.
        if (pauses)
            m_ui->scope().overrideWith(feedPausesProvider, *pauses);
        try {
            // The token must be stored before loadRoot(), since the session restore reads it from
            // there. A failure is logged and returned as false, which the caller's QVERIFY
            // reports.
            awaitTask(testCredentialStore().set(QStringLiteral("token-1")));
        } catch (const std::exception &e) {
            qWarning() << e.what();
            return false;
        }
        rootAppRouter()->go(QStringLiteral("/home"));
        if (!m_ui->loadRoot())
            return false;
        // Waits for the page itself, not for its data; tests that need figures call waitForData()
        // next.
        return QTest::qWaitFor([this] { return item("homeScreen") != nullptr; }, 5000);
    }

    void waitForData()
    {
        // The first metric comes from export_w, 1500 in summaryJson(), so this text proves that a
        // summary has arrived and been drawn. It cannot be used where the sample is removed or the
        // summary fails.
        QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_0"), QString("+1500 W"), 10000);
    }

    void pullDown()
    {
        QQuickItem *flick = item("homeFlick");
        QVERIFY(flick);
        // Mouse events take window coordinates, hence the mapping. Starting a third of the way
        // down leaves room below for the drag.
        const QPoint start = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 3)).toPoint();
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, start);
        // Twenty moves of 12 pixels, 16 ms apart, make a gradual 240-pixel drag; the release
        // happens at the point of the last move.
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(m_ui->window(), start + QPoint(0, step * 12), 16);
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 240), 16);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole test class, so nothing touches a keyring
        // outside the private bus.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    void init()
    {
        m_devices = QJsonArray{kHub};
        m_summaryStatus = 200;
        m_slowFromSummary = 0;
        m_markup.clear();
        m_neverReported = false;
        m_exportBump = 0;
        serverNow = QDateTime::currentDateTimeUtc();
        m_summariesServed = 0;
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    void cleanup()
    {
        // The UI goes first, so its feeds stop polling before the server disappears. Both resets
        // do nothing on a null pointer, as when a test has already dropped the server.
        m_ui.reset();
        m_server.reset();
        forgetSignIn();
    }

    void showsTheSummary()
    {
        QVERIFY(openHome());
        QTRY_COMPARE_WITH_TIMEOUT(text("deviceLabel"), QString("Device: hub-1"), 10000);
        waitForData();
        QTRY_COMPARE(text("oracleStatusText"), QString("0x9fA3...B3c4   Registered"));
        QCOMPARE(text("livePillText"), QString("LIVE"));
        QCOMPARE(text("lastSeenText"), QString("Last seen: 10m ago"));
        QCOMPARE(text("updatedText"), QString("Updated 2m ago • Pull to Refresh"));
        QCOMPARE(text("consentValue"), QString("Granted"));
        QCOMPARE(text("metricValue_1"), QString("14"));
        QCOMPARE(text("metricValue_2"), QString("0.3 kWh"));
        QCOMPARE(text("metricValue_3"), QString("Sell Excess Power"));
        QCOMPARE(text("aiText"), QString("Sell 3.0 kWh surplus energy over the next 2 hours at optimal grid demand."));
        QCOMPARE(text("oracleAgeText"), QString("10 mins ago"));
        QCOMPARE(text("balanceText"), QString("12.3 eKWH"));
        QCOMPARE(text("priceText"), QString("Price pending"));
        QCOMPARE(text("beneficiaryText"), QString("Beneficiary 0x1234...1234"));
        QCOMPARE(text("nextActionText"), QString("Next: set reference price"));
        for (const char *fixed : {"Current Power", "Surplus", "Events 24h", "Confirm", "Estimated", "kWh Today",
                                  "Active Policy", "AI Optimization", "Oracle Status", "RWA Oracle", "Consent: "})
            QVERIFY2(m_ui->showsText(QString::fromUtf8(fixed)), fixed);
        QCOMPARE(text("viewRecommendations"), QString("View Recommendations →"));
        // One request each so far: the feeds pause 10 and 15 seconds between polls.
        QCOMPARE(requestsTo("/summary"), 1);
        QCOMPARE(requestsTo("/rwa-summary"), 1);
        m_ui->saveScreenshot("home_data");
        // The software scene graph draws no shader: no glow or tint it would
        // leave out is made for it.
        const std::function<int(QQuickItem *)> shaderEffects = [&](QQuickItem *under) {
            int found = under->inherits("QQuickShaderEffect") ? 1 : 0;
            for (QQuickItem *child : under->childItems())
                found += shaderEffects(child);
            return found;
        };
        QCOMPARE(shaderEffects(m_ui->window()->contentItem()), 0);
        QQuickItem *flick = item("homeFlick");
        QVERIFY(flick);
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
        m_ui->saveScreenshot("home_data_oracle");
    }

    // Today's export trace is drawn under the figures; hovering reads it.
    void chartShowsTodaysTrace()
    {
        QVERIFY(openHome());
        waitForData();
        QTRY_VERIFY(item("chartPlot"));
        QVERIFY(!item("chartEmpty"));
        QVERIFY(item("exportCsv"));
        QQuickItem *plot = item("chartPlot");
        QQuickItem *flick = item("homeFlick");
        // Places the top of the plot 200 pixels below the top of the view, because the hover below
        // only works on a plot that is on screen.
        flick->setProperty(
            "contentY", plot->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y() - 200);
        QVERIFY(m_ui->waitSettled());
        // Just left of "now", but inside the plot right after midnight too.
        const qreal nowX = plot->width() * QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
        const QPointF end = plot->mapToScene(QPointF(std::max<qreal>(1, nowX - 2), plot->height() / 2));
        QTest::mouseMove(m_ui->window(), end.toPoint());
        QTRY_VERIFY(text("chartReadout").contains("Export 1000 W"));
        for (const QSize size : {QSize(1280, 800), QSize(900, 640)}) {
            m_ui->resize(size);
            m_ui->saveScreenshot(QString("home_chart_%1x%2").arg(size.width()).arg(size.height()));
        }
    }

    // A poll with new samples moves the lines but makes neither the legend
    // nor the lines' shapes again: the entry the keyboard is on stays, focused.
    void newSamplesKeepTheLegendFocused()
    {
        QVERIFY(openHome());
        waitForData();
        QTRY_VERIFY(item("legend_export_w"));
        QPointer<QQuickItem> entry = item("legend_export_w");
        QPointer<QQuickItem> line = item("seriesLine_0");
        QVERIFY(line);
        entry->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(entry->hasActiveFocus());

        m_exportBump = 200;
        m_ui->pressKey(Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_0"), QString("+1700 W"), 10000);
        QVERIFY(m_ui->waitSettled());
        QVERIFY2(entry, "the legend was made again");
        QVERIFY(entry->hasActiveFocus());
        QVERIFY2(line, "the lines' shapes were made again");

        // Hidden and shown again from the keyboard, the entry keeps it.
        for (const bool shownAfter : {false, true}) {
            m_ui->pressKey(Qt::Key_Space);
            QTRY_COMPARE(line->isVisible(), shownAfter);
            QVERIFY2(entry, "the legend was made again");
            QVERIFY(entry->hasActiveFocus());
        }
    }

    // Markup from the server is shown as the characters it is, and nothing
    // it names is fetched.
    void outsideTextStaysText()
    {
        // The image address points at the recording server, so a fetch would show up as a request
        // for "/pixel".
        m_markup = "<b>x</b><img src=\"" + m_server->baseUrl() + "/pixel\">";
        QVERIFY(openHome());
        QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_3"), m_markup, 10000);
        // The markup also replaced the device status, and a status other than "active" does not
        // count as live.
        QCOMPARE(text("livePillText"), QString("Offline"));
        QVERIFY(m_ui->find("metricValue_3")->property("textFormat").toInt() == Qt::PlainText);
        // An absent request cannot be waited for, so a possible fetch gets half a second to arrive
        // before the count.
        QTest::qWait(500);
        QCOMPARE(requestsTo("/pixel"), 0);
        m_ui->saveScreenshot("home_markup");
    }

    // A server text far past a sane length is cut with an ellipsis.
    void longServerTextIsCut()
    {
        m_markup = QString(5000, QChar('A'));
        QVERIFY(openHome());
        QTRY_VERIFY_WITH_TIMEOUT(text("metricValue_3").startsWith("AAAA"), 10000);
        // The limit includes the ellipsis: 199 letters plus one character for U+2026.
        QCOMPARE(text("metricValue_3").size(), 200);
        QVERIFY(text("metricValue_3").endsWith(QChar(0x2026)));
    }

    // Polls that bring what is already shown draw no frame; a change draws.
    void equalPollsDrawNothing()
    {
        using namespace std::chrono_literals;
        // Short pauses let several polls pass quickly; both feeds run, so equal oracle answers
        // must not draw either.
        QVERIFY(openHome(FeedPauses{150ms, 150ms}));
        waitForData();
        QVERIFY(m_ui->waitSettled());
        // One frame takes up whatever the first answers left to draw.
        QSignalSpy flushed(m_ui->window(), &QQuickWindow::frameSwapped);
        m_ui->window()->update();
        QTRY_VERIFY(!flushed.isEmpty());
        int frames = 0;
        // Connected only after the forced frame, so drawing left over from loading is not counted.
        connect(m_ui->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        const int before = requestsTo("/summary");
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("/summary") - before >= 5, 10000);
        QCOMPARE(frames, 0);

        // The running feed picks this up at its next poll. The frame it causes also shows that the
        // counter works, so the zero above means something.
        m_summaryStatus = 403; // a change the page must show
        QTRY_VERIFY_WITH_TIMEOUT(item("homeError"), 5000);
        QTRY_VERIFY(frames > 0);
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QString>("path");
        QTest::newRow("device label") << "deviceLabel" << false << "/device-picker";
        QTest::newRow("live pill") << "livePill" << false << "/device-picker";
        QTest::newRow("consent card") << "consentCard" << false << "/consent-privacy";
        QTest::newRow("recommendations") << "viewRecommendations" << false << "/ai-recommendations";
        QTest::newRow("consent card, Enter") << "consentCard" << true << "/consent-privacy";
        QTest::newRow("device label, Enter") << "deviceLabel" << true << "/device-picker";
    }
    void navigation()
    {
        QFETCH(QString, control);
        QFETCH(bool, byKeyboard);
        QFETCH(QString, path);
        QVERIFY(openHome());
        waitForData();
        QVERIFY(m_ui->waitSettled());
        QQuickItem *target = m_ui->find(control);
        QVERIFY(target);
        if (byKeyboard) {
            // Focus is given directly, without a click, so only the key press can cause the
            // navigation.
            target->forceActiveFocus(Qt::TabFocusReason);
            m_ui->pressKey(Qt::Key_Return);
        } else {
            m_ui->click(target);
        }
        QTRY_COMPARE(rootAppRouter()->location(), path);
        // One entry means the new page replaced home; the location alone would not tell that from
        // a page pushed on top.
        QCOMPARE(rootAppRouter()->stack().size(), 1);
    }

    void forbiddenShowsTheFirstMessage()
    {
        m_summaryStatus = 403;
        QVERIFY(openHome());
        QTRY_COMPARE_WITH_TIMEOUT(text("errorMessage"), kForbiddenText, 10000);
        QCOMPARE(text("deviceLabel"), QString("Device: hub-1"));
        QCOMPARE(text("livePillText"), QString("Offline"));
        // No summary ever arrived, so there are no figures to keep, unlike in
        // serverDownShowsTheSecondMessage().
        QVERIFY(!item("homeBody"));
        m_ui->saveScreenshot("home_error");
        // The header still leads to the device picker.
        m_ui->click(item("livePill"));
        QTRY_COMPARE(rootAppRouter()->location(), QString("/device-picker"));
    }

    void serverDownShowsTheSecondMessage()
    {
        QVERIFY(openHome());
        waitForData();
        // From here on requestsTo() must not be called, since it dereferences m_server.
        m_server.reset(); // nothing listens on the port any more
        // Asks for a new summary at once instead of waiting out the feed's pause.
        m_ui->pressKey(Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(text("errorMessage"), kUnreachableText, 10000);
        QCOMPARE(text("livePillText"), QString("No connection"));
        // The figures stay, as last known, below the failure.
        QVERIFY(item("homeBody"));
        QVERIFY2(text("noticeText").startsWith("Last known figures from "), qPrintable(text("noticeText")));
    }

    // An account with no hub: one card saying what to do, no made-up figures.
    void noHubSaysWhatToDo()
    {
        m_devices = QJsonArray{};
        QVERIFY(openHome());
        // The session restores (one account request) and the feeds yield none.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/auth/me"), 1, 10000);
        QTRY_VERIFY(item("noHubCard"));
        QCOMPARE(text("noHubTitle"), QString("No hub on this account yet"));
        QCOMPARE(text("deviceLabel"), QString("Device: —"));
        QCOMPARE(text("livePillText"), QString("No hub"));
        QVERIFY(!item("homeBody"));
        QVERIFY(!item("homeError"));
        // Without the leading slash this covers both feeds: neither may ask for anything when
        // there is no hub.
        QCOMPARE(requestsTo("summary"), 0);
        m_ui->saveScreenshot("home_no_hub");
    }

    // A hub that has never reported: the page says so in place of the
    // figures instead of a dashboard of dashes.
    void neverReportedSaysSo()
    {
        m_neverReported = true;
        QVERIFY(openHome());
        QTRY_COMPARE_WITH_TIMEOUT(text("noticeText"), QString("Waiting for the hub's first report"), 10000);
        QCOMPARE(text("deviceLabel"), QString("Device: hub-1"));
        QCOMPARE(text("livePillText"), QString("Offline"));
        QVERIFY(!item("homeBody"));
        QVERIFY(!item("homeError"));
        m_ui->saveScreenshot("home_never_reported");
    }

    // Each way of refreshing restarts the summary feed once and leaves the oracle feed alone.
    void refreshRequestsOnlyTheSummary_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("drag down") << "drag";
        QTest::newRow("refresh button") << "button";
        QTest::newRow("F5") << "F5";
        QTest::newRow("Ctrl+R") << "Ctrl+R";
    }
    void refreshRequestsOnlyTheSummary()
    {
        QFETCH(QString, how);
        // The first summary is immediate so the page can fill; the one caused by the refresh is
        // held back, leaving time to look at the page while it is pending.
        m_slowFromSummary = 2;
        QVERIFY(openHome());
        waitForData();
        // Both feeds must have made their first request before the refresh, or a late first oracle
        // request could be taken for one caused by it.
        QTRY_COMPARE(requestsTo("/rwa-summary"), 1);
        QVERIFY(m_ui->waitSettled());
        QCOMPARE(requestsTo("/summary"), 1);

        if (how == "drag")
            pullDown();
        else if (how == "button")
            m_ui->click(item("refreshButton"));
        else if (how == "F5")
            m_ui->pressKey(Qt::Key_F5);
        else
            m_ui->pressKey(Qt::Key_R, Qt::ControlModifier);

        QTRY_COMPARE(requestsTo("/summary"), 2);
        // The answer is slow; the spinner ends after 120 ms all the same, and
        // the page keeps the previous summary rather than showing loading.
        QTRY_VERIFY(!item("refreshSpinner"));
        // One answer still pending proves that the spinner ended before the summary came, not
        // because of it.
        QCOMPARE(m_server->pendingAnswers(), 1);
        QVERIFY(item("homeBody"));
        QVERIFY(!item("homeLoading"));
        QCOMPARE(text("metricValue_0"), QString("+1500 W"));
        QTRY_COMPARE(m_server->pendingAnswers(), 0);
        // Leaves time for a surplus request to show up before the counts are compared again.
        QTest::qWait(300);
        QCOMPARE(requestsTo("/summary"), 2);
        QCOMPARE(requestsTo("/rwa-summary"), 1);
        QCOMPARE(text("metricValue_0"), QString("+1500 W"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it;
// without that the meta-object is missing and the test does not link.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
