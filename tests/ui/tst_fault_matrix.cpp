#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "app/providers/repository_providers.h"
#include "app/providers/rwa_providers.h"
#include "app/toast_center.h"
#include "core/storage/preferences_store.h"
#include "dev_backend_fixture.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "silent_secret_service.h"
#include "task_helpers.h"
#include "test_support.h"
#include "test_scope.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kForbiddenText =
    QStringLiteral("Live backend data is unavailable right now. The node can still be paired locally.");
const QString kUnreachableText =
    QStringLiteral("Could not reach the backend just now. Check the connection and try again.");
const QString kNotLoadedText = QStringLiteral("Live backend data could not be loaded right now.");

const QString kSummaryPath = QStringLiteral("/v1/app/devices/*/summary");
const QString kOraclePath = QStringLiteral("/v1/app/devices/*/rwa-summary");

// Short enough for a fast table, long enough for a loaded machine, and no
// figure holding "401" or "403", which the home screen would read as a
// rejected session.
const ApiTimeLimits kTimeLimits{2000, 4000, 6000};

// A page's step after a click: quick here, slow in a sanitized build beside a busy build.
constexpr int kSettleMs = 15000;

QJsonObject rule(const QString &path, const QString &fault, const QJsonObject &extra = {})
{
    QJsonObject o = extra;
    o.insert("path", path);
    o.insert("fault", fault);
    return o;
}

QJsonObject statusRule(const QString &path, int status)
{
    return rule(path, "status", {{"status", status}});
}

// The console's one way to the backend, a plain TCP relay on a loopback
// port of its own, so a test can make that port refuse connections, take
// none (a connect that never completes), or answer one path with a
// redirect to another origin, while the backend keeps its state.
class LoopbackFront : public QObject
{
public:
    explicit LoopbackFront(quint16 backendPort) : m_backendPort(backendPort)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { relay(); });
    }
    ~LoopbackFront() override { closeBlocker(); }

    bool open()
    {
        closeBlocker();
        if (m_server.isListening())
            return true;
        if (!m_server.listen(QHostAddress::LocalHost, m_port))
            return false;
        m_port = m_server.serverPort();
        return true;
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Nothing listens any more and every open connection is cut.
    void refuse()
    {
        m_server.close();
        for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
        m_sockets.clear();
    }

    // Listening with a full accept queue: the kernel drops every further
    // connection attempt, so a connect neither succeeds nor fails.
    bool takeNoConnections()
    {
        refuse();
        m_blocker = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_blocker, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_blocker, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_blocker, 0) != 0)
            return false;
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            m_fillers.append(filler);
        }
        // Full once the first filler is through its handshake.
        pollfd first{m_fillers.first(), POLLOUT, 0};
        return ::poll(&first, 1, 10000) == 1;
    }

    // GET requests whose request line holds `pathPart` are answered with a
    // redirect to the same target on the backend's own origin; empty: none.
    void redirect(const QByteArray &pathPart) { m_redirectPart = pathPart; }

private:
    void relay()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *upstream = new QTcpSocket(client);
            m_sockets << client << upstream;
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(upstream, &QTcpSocket::connected, client, [upstream, pending] {
                upstream->write(*pending);
                pending->clear();
            });
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, upstream, pending] {
                const QByteArray data = client->readAll();
                if (!m_redirectPart.isEmpty() && data.startsWith("GET ")) {
                    const QByteArray line = data.left(data.indexOf("\r\n"));
                    if (line.contains(m_redirectPart)) {
                        const QByteArray target = line.split(' ').value(1);
                        client->write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:"
                                      + QByteArray::number(m_backendPort) + target
                                      + "\r\nContent-Length: 0\r\n\r\n");
                        return;
                    }
                }
                if (upstream->state() == QAbstractSocket::ConnectedState)
                    upstream->write(data);
                else
                    pending->append(data);
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, client,
                             [client, upstream] { client->write(upstream->readAll()); });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] {
                client->disconnectFromHost();
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
                upstream->disconnectFromHost();
                client->deleteLater();
            });
            upstream->connectToHost(QHostAddress::LocalHost, m_backendPort);
        }
    }

    void closeBlocker()
    {
        for (const int fd : std::as_const(m_fillers))
            ::close(fd);
        m_fillers.clear();
        if (m_blocker >= 0)
            ::close(m_blocker);
        m_blocker = -1;
    }

    quint16 m_backendPort;
    quint16 m_port = 0;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QByteArray m_redirectPart;
    int m_blocker = -1;
    QList<int> m_fillers;
};

} // namespace

// Faults of the server, the network and the local stores, one row each,
// through the real root view against the local backend (reached through a
// relay on its own port): what the user is told, what stays stored, and
// that the console is itself again once the fault is lifted.
class TestFaultMatrix : public QObject
{
    Q_OBJECT

    DevBackendFixture m_fx;
    std::unique_ptr<LoopbackFront> m_front;
    std::unique_ptr<QmlHarness> m_ui;
    std::unique_ptr<QSignalSpy> m_toasts;
    QString m_token;
    bool m_backendOnRealTime = false;
    struct Handled
    {
        QString method;
        QString path;
        int status;
    };
    QList<Handled> m_handled;

    AppRouter *router() { return rootAppRouter(); }
    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }
    QString text(const char *name) const { return QmlHarness::textOf(item(name)); }

    int handled(const QString &pathEnd, int status) const
    {
        int n = 0;
        for (const Handled &h : m_handled)
            n += h.path.endsWith(pathEnd) && h.status == status;
        return n;
    }

    void addFault(const QJsonObject &json)
    {
        QString error;
        const auto plan = FaultPlan::fromJson({{"rules", QJsonArray{json}}}, &error);
        QVERIFY2(plan, qPrintable(error));
        for (const FaultPlan::Rule &r : plan->rules())
            m_fx.backend().faults().addRule(r);
    }

    // Starts the backend, the relay and the root view at `route`; signed in
    // as the demo owner when `signedIn` (the token in the credential store,
    // restored the way the program starts).
    bool start(const QString &route, bool signedIn = true, const std::function<void()> &beforeLoad = {})
    {
        if (!m_fx.start())
            return false;
        // Midday unless a row needs the hub live: the console reads the real time.
        m_fx.now = m_backendOnRealTime ? QDateTime::currentDateTimeUtc()
                                       : QDateTime(QDate::currentDate(), QTime(12, 30, 5), Qt::LocalTime).toUTC();
        connect(&m_fx.backend(), &DevBackend::requestHandled, this,
                [this](const QString &method, const QString &path, int status) {
                    m_handled.append({method, path, status});
                });
        m_front = std::make_unique<LoopbackFront>(m_fx.backend().port());
        if (!m_front->open())
            return false;
        if (signedIn) {
            m_token = m_fx.signIn(demo::kEmail);
            awaitTask(testCredentialStore().set(m_token));
        }
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_front->baseUrl(), DevBackendFixture::kAppKey});
        m_toasts = std::make_unique<QSignalSpy>(ToastCenter::instance(), &ToastCenter::shown);
        m_ui->scope().overrideWith(feedPausesProvider, FeedPauses{250ms, 250ms});
        m_ui->scope().overrideWith(apiTimeLimitsProvider, kTimeLimits);
        if (beforeLoad)
            beforeLoad();
        router()->go(route);
        return m_ui->loadRoot(QSize(1280, 900));
    }

    // Home with the hub's figures and its oracle card filled.
    void waitForHome()
    {
        QTRY_VERIFY_WITH_TIMEOUT(item("homeScreen"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item("homeBody") && text("metricValue_0") != QString("+— W"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(text("oracleStatusText").startsWith("0x"), 15000);
    }

    std::optional<QString> storedToken() { return awaitTask(testCredentialStore().get()); }

    QJsonObject preferencesFile() const
    {
        QFile file(PreferencesStore::defaultFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The session and the stored hub as a signed-in owner keeps them.
    void sessionKept()
    {
        QCOMPARE(storedToken(), std::optional<QString>(m_token));
        PreferencesStore::flushInstance();
        QCOMPARE(preferencesFile().value("kv_desktop_selected_device").toString(), demo::kHomeHub);
    }

    bool enabled(const char *name) const { return item(name) && item(name)->isEnabled(); }
    QString lastToast() const { return m_toasts->isEmpty() ? QString() : m_toasts->last().value(0).toString(); }

    // Where each action starts, signed in unless it is the sign-in.
    static QString routeOf(const QString &action)
    {
        if (action == "sign-in")
            return "/signin";
        if (action == "control mode" || action == "control confirm")
            return "/control";
        if (action == "consent")
            return "/consent-privacy";
        if (action == "inverter save")
            return "/inverter-setup?device_id=KV-HUB-0001";
        return "/settings";
    }
    static QString pathOf(const QString &action)
    {
        if (action == "sign-in")
            return "/v1/app/auth/login";
        if (action == "control mode" || action == "control confirm")
            return "/v1/app/devices/*/control";
        if (action == "consent")
            return "/v1/app/devices/*/consent";
        if (action == "inverter save")
            return "/v1/app/devices/*/assigned-beneficiary";
        return "/v1/app/auth/logout";
    }
    static QString endpointOf(const QString &action)
    {
        return pathOf(action).section('/', -1);
    }

    // Opens the action's screen and waits until the action can be taken.
    void openFor(const QString &action)
    {
        if (action == "control confirm") {
            QVERIFY(start(routeOf(action), true, [this] {
                QString error;
                QVERIFY2(m_fx.backend().applySwitch("control-mode", "KV-HUB-0001=manual", &error), qPrintable(error));
            }));
        } else {
            QVERIFY(start(routeOf(action), action != "sign-in"));
        }
        // A page opened by its address can act before the restored session
        // has chosen its hub; the row checks that choice is kept, so it must
        // be made first (on a loaded machine the save failed before it was).
        if (action != "sign-in")
            QTRY_COMPARE_WITH_TIMEOUT(m_ui->scope().read(selectedDeviceProvider), demo::kHomeHub, 15000);
        CHECKED(prepare(action));
    }

    void prepare(const QString &action)
    {
        if (action == "sign-in") {
            QTRY_VERIFY_WITH_TIMEOUT(item("emailField"), 10000);
            QVERIFY(m_ui->waitSettled());
            m_ui->typeInto(item("emailField"), demo::kEmail);
            m_ui->typeInto(item("passwordField"), demo::kPassword);
        } else if (action == "control mode") {
            QTRY_VERIFY_WITH_TIMEOUT(text("detailsTitle").startsWith("SELL +"), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(enabled("autoSwitch"), kSettleMs);
        } else if (action == "control confirm") {
            QTRY_VERIFY_WITH_TIMEOUT(enabled("confirmButton"), 15000);
        } else if (action == "consent") {
            // The way a user comes: from Consent & Privacy, with the hub's consent shown.
            QTRY_VERIFY_WITH_TIMEOUT(text("consentPillText") == QString("Access Granted"), 15000);
            QVERIFY(m_ui->waitSettled());
            m_ui->click(item("changeConsentButton"));
            QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/change-consent"), kSettleMs);
            QVERIFY(m_ui->waitSettled());
            QTRY_VERIFY_WITH_TIMEOUT(item("consentSwitch") && item("consentSwitch")->property("checked").toBool(), kSettleMs);
            m_ui->click(item("consentSwitch"));
            QTRY_VERIFY_WITH_TIMEOUT(!item("consentSwitch")->property("checked").toBool(), kSettleMs);
            QTRY_VERIFY_WITH_TIMEOUT(enabled("saveConsentButton"), kSettleMs);
        } else if (action == "inverter save") {
            QTRY_VERIFY_WITH_TIMEOUT(enabled("saveButton"), 15000);
        } else {
            // Signed in: the button names the account.
            QTRY_VERIFY_WITH_TIMEOUT(text("signOutButton").startsWith("Sign Out ("), 10000);
        }
        QVERIFY(m_ui->waitSettled());
    }

    void fire(const QString &action)
    {
        static const QHash<QString, const char *> buttons{
            {"sign-in", "signInButton"},          {"control mode", "autoSwitch"},
            {"control confirm", "confirmButton"}, {"consent", "saveConsentButton"},
            {"inverter save", "saveButton"},      {"sign-out", "signOutButton"},
        };
        const char *name = buttons.value(action);
        QVERIFY2(name, qPrintable(action));
        QTRY_VERIFY_WITH_TIMEOUT(enabled(name), 10000);
        if (QQuickItem *flick = item(action == "inverter save" ? "inverterSetupFlick" : "settingsFlick")) {
            // Save and Sign Out sit at the foot of their pages.
            flick->setProperty("contentY", qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->height()));
        }
        m_ui->click(item(name));
    }

    // What a failed action's toast says after its prefix: the kind of
    // failure in the user's words, never the exception's text.
    static QString actionWords(int status)
    {
        switch (status) {
        case 401: return QStringLiteral("The session was refused. Please sign in again.");
        case 403: return QStringLiteral("The service refused this request.");
        case 404: return QStringLiteral("The service did not accept this request.");
        default: return QStringLiteral("The service could not do this right now. Try again shortly.");
        }
    }

    void shoot(const QString &name)
    {
        m_ui->saveScreenshot(name);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    void init()
    {
        m_handled.clear();
        m_token.clear();
        m_backendOnRealTime = false;
        m_toasts.reset();
    }

    void cleanup()
    {
        m_toasts.reset();
        m_ui.reset();
        m_front.reset();
        m_fx.stop();
        forgetSignIn();
    }

    // A fault on the summary feed shows the home screen's error card; the
    // session and the stored hub stay; a refresh once the fault is gone
    // brings the figures back.
    void summaryFaults_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << statusRule(kSummaryPath, 401) << kForbiddenText;
        QTest::newRow("403") << statusRule(kSummaryPath, 403) << kForbiddenText;
        QTest::newRow("404") << statusRule(kSummaryPath, 404) << kNotLoadedText;
        QTest::newRow("500") << statusRule(kSummaryPath, 500) << kNotLoadedText;
        QTest::newRow("503") << statusRule(kSummaryPath, 503) << kNotLoadedText;
        QTest::newRow("malformed JSON") << rule(kSummaryPath, "malformed") << kNotLoadedText;
        QTest::newRow("HTML gateway page")
            << rule(kSummaryPath, "body", {{"status", 200}, {"text", "<html><body>Bad gateway</body></html>"}})
            << kNotLoadedText;
        QTest::newRow("a list, not an object")
            << rule(kSummaryPath, "body", {{"text", "[1, 2, 3]"}}) << kNotLoadedText;
        QTest::newRow("dropped connection") << rule(kSummaryPath, "drop") << kUnreachableText;
        QTest::newRow("receive time-out (stall)") << rule(kSummaryPath, "stall") << kNotLoadedText;
        QTest::newRow("trickling body")
            << rule(kSummaryPath, "trickle", {{"interval_ms", 20}}) << kNotLoadedText;
        QTest::newRow("body past the size cap")
            << rule(kSummaryPath, "size", {{"bytes", 17 * 1024 * 1024}}) << kNotLoadedText;
    }
    void summaryFaults()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        QVERIFY(start("/home"));
        CHECKED(waitForHome());
        const QString figure = text("metricValue_0");
        const QString oracle = text("oracleStatusText");
        const bool refused = message == kForbiddenText;

        CHECKED(addFault(fault));
        QTRY_COMPARE_WITH_TIMEOUT(text("errorMessage"), message, 15000);
        // The figures stay below the failure, marked as last known.
        QCOMPARE(text("metricValue_0"), figure);
        QVERIFY2(text("noticeText").startsWith("Last known figures from "), qPrintable(text("noticeText")));
        QCOMPARE(text("livePillText"), refused ? QString("Offline") : QString("No connection"));
        QCOMPARE(text("deviceLabel"), QString("Device: KV-HUB-0001"));
        QCOMPARE(router()->location(), QString("/home"));
        CHECKED(sessionKept());
        // A refused session or key is not a lost connection.
        if (refused) {
            QVERIFY(!item("connectionText"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(text("connectionText").startsWith("Connection lost · last update "), 15000);
            QCOMPARE(text("railStatusTitle"), QString("Connection lost"));
        }
        if (QString(QTest::currentDataTag()) == "401")
            shoot("fault_summary_401");
        if (QString(QTest::currentDataTag()) == "503")
            shoot("fault_summary_503");

        m_fx.backend().faults().clear();
        m_ui->pressKey(Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!item("homeError") && !item("connectionText"), 15000);
        QCOMPARE(text("metricValue_0"), figure);
        QCOMPARE(text("oracleStatusText"), oracle);
        QVERIFY(text("railStatusTitle") != QString("Connection lost"));
        QVERIFY(m_toasts->isEmpty());
    }

    // The server forgot the session: the feed's 401 has the session
    // checked, and when the server refuses it too the user is taken to
    // sign-in with the reason and the e-mail, and the token is gone. A
    // refused app key (403) is no session end.
    void sessionEnded()
    {
        QVERIFY(start("/home"));
        CHECKED(waitForHome());
        CHECKED(addFault(statusRule(kSummaryPath, 401)));
        CHECKED(addFault(statusRule(QStringLiteral("/v1/app/auth/me"), 401)));
        QTRY_VERIFY_WITH_TIMEOUT(item("signInScreen"), 15000);
        QCOMPARE(router()->location(), QString("/signin"));
        QTRY_COMPARE_WITH_TIMEOUT(text("signInError"), QString("Your session has ended. Please sign in again."), kSettleMs);
        QCOMPARE(item("emailField")->property("text").toString(), QString(demo::kEmail));
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(handled("/auth/me", 401), 1);
        shoot("fault_session_ended");
    }

    // Each page that shows hub figures: the server failing shows the bar
    // over the last figures, and the feed's own retry brings them back
    // with no key press; a hub that stopped reporting is told as offline,
    // with no bar, since the service still answers.
    void feedComesBack_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QString>("lostNotice"); // how the page's notice begins while the bar shows
        const QString lastKnown = QStringLiteral("Last known figures from ");
        QTest::newRow("home") << "/home" << "homeBody" << lastKnown;
        QTest::newRow("control") << "/control" << "surplusCard"
                                 << "Connection lost · controls come back once the service answers again";
        QTest::newRow("devices") << "/devices" << "deviceList" << lastKnown;
        QTest::newRow("rewards") << "/rewards" << "linkCard" << lastKnown;
    }
    void feedComesBack()
    {
        QFETCH(QString, route);
        QFETCH(QString, ready);
        QFETCH(QString, lostNotice);
        const QString page = route.mid(1);
        // The hub must read live on the console's clock, whatever the hour.
        m_backendOnRealTime = true;
        QVERIFY(start(route, true, [this] { m_ui->scope().overrideWith(feedRetryProvider, FeedRetry{{300ms}}); }));
        QTRY_VERIFY_WITH_TIMEOUT(item(qPrintable(ready)), 15000);
        // Past the first answer the page drew.
        const int answered = handled("/summary", 200);
        QTRY_VERIFY_WITH_TIMEOUT(handled("/summary", 200) > answered, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(text("noticeText").isEmpty() && !item("connectionText"), 10000);

        CHECKED(addFault(statusRule(kSummaryPath, 503)));
        QTRY_VERIFY_WITH_TIMEOUT(text("connectionText").startsWith("Connection lost · last update "), 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(text("noticeText").startsWith(lostNotice), qPrintable(text("noticeText")), 10000);
        for (const QSize size : {QSize(900, 640), QSize(1280, 800), QSize(1920, 1080)}) {
            m_ui->resize(size);
            shoot(QStringLiteral("connection_lost_%1_%2x%3").arg(page).arg(size.width()).arg(size.height()));
        }

        // The failures go on: the feed keeps trying by itself.
        const int failed = handled("/summary", 503);
        QTRY_VERIFY_WITH_TIMEOUT(handled("/summary", 503) >= failed + 2, 15000);
        m_fx.backend().faults().clear();
        QTRY_VERIFY_WITH_TIMEOUT(!item("connectionText"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(text("noticeText"), QString(), 10000);

        m_fx.now = QDateTime::currentDateTimeUtc();
        QString error;
        QVERIFY2(m_fx.backend().applySwitch("last-seen", "KV-HUB-0001=900", &error), qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(text("noticeText").startsWith("Hub offline since "), qPrintable(text("noticeText")),
                                  15000);
        QVERIFY(!item("connectionText"));
        shoot(QStringLiteral("hub_offline_%1").arg(page));
        QVERIFY(m_toasts->isEmpty());
    }

    // Pages outside the shell that show the hub's data tell the lost
    // connection with the same bar, and lose it the same way.
    void barOverPagesOutsideShell_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::newRow("recommendations") << "/ai-recommendations" << "aiRecommendationsScreen";
        QTest::newRow("sell details") << "/rec/sell" << "recDetailsScreen";
        QTest::newRow("inverter") << "/inverter-setup?device_id=KV-HUB-0001" << "inverterSetupScreen";
        QTest::newRow("sell eKWH") << "/sell-kvt" << "sellKvtScreen";
    }
    void barOverPagesOutsideShell()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        // The hub must read live on the console's clock, whatever the hour.
        m_backendOnRealTime = true;
        QVERIFY(start(route, true, [this] { m_ui->scope().overrideWith(feedRetryProvider, FeedRetry{{300ms}}); }));
        QTRY_VERIFY_WITH_TIMEOUT(item(qPrintable(screen)), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(handled("/summary", 200) > 0, 15000);
        QVERIFY(!item("connectionText"));

        CHECKED(addFault(statusRule(kSummaryPath, 503)));
        QTRY_VERIFY_WITH_TIMEOUT(text("connectionText").startsWith("Connection lost · last update "), 15000);
        m_ui->resize(QSize(900, 640));
        shoot(QStringLiteral("connection_lost_%1").arg(screen));
        m_fx.backend().faults().clear();
        QTRY_VERIFY_WITH_TIMEOUT(!item("connectionText"), 15000);
        QVERIFY(m_toasts->isEmpty());
    }

    // A fault on the oracle feed tells nothing: without an oracle summary
    // yet the card shows its placeholders, with one it keeps it, and the
    // figures stay either way. Coming back to home once the fault is gone
    // fills the card again.
    void oracleFaults_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("401") << statusRule(kOraclePath, 401);
        QTest::newRow("403") << statusRule(kOraclePath, 403);
        QTest::newRow("404") << statusRule(kOraclePath, 404);
        QTest::newRow("500") << statusRule(kOraclePath, 500);
        QTest::newRow("503") << statusRule(kOraclePath, 503);
        QTest::newRow("malformed JSON") << rule(kOraclePath, "malformed");
        QTest::newRow("a balance of the wrong kind")
            << rule(kOraclePath, "body", {{"text", "{\"ekwh_balance\": 12, \"oracle\": \"0x1\"}"}});
        QTest::newRow("receive time-out (stall)") << rule(kOraclePath, "stall");
        QTest::newRow("body past the size cap") << rule(kOraclePath, "size", {{"bytes", 17 * 1024 * 1024}});
    }
    void oracleFaults()
    {
        QFETCH(QJsonObject, fault);
        QVERIFY(start("/home", true, [this, &fault] { addFault(fault); }));
        QTRY_VERIFY_WITH_TIMEOUT(item("homeBody") && text("metricValue_0") != QString("+— W"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_ui->scope().read(rwaSummaryProvider).hasError(), 15000);
        QCOMPARE(text("oracleStatusText"), QString("Awaiting oracle link"));
        QCOMPARE(text("balanceText"), QString("— eKWH"));
        QCOMPARE(text("priceText"), QString("—"));
        QCOMPARE(text("beneficiaryText"), QString("Beneficiary wallet not set"));
        QCOMPARE(text("nextActionText"), QString("Next —"));
        QVERIFY(!item("homeError"));
        const QString figure = text("metricValue_0");
        CHECKED(sessionKept());
        if (QString(QTest::currentDataTag()) == "503")
            shoot("fault_oracle_503");

        m_fx.backend().faults().clear();
        router()->go("/devices");
        QTRY_VERIFY_WITH_TIMEOUT(item("devicesScreen"), 10000);
        // A poll there: home's page is gone and its oracle feed with it.
        const int polls = handled("/summary", 200);
        QTRY_VERIFY_WITH_TIMEOUT(handled("/summary", 200) > polls, 10000);
        router()->go("/home");
        QTRY_VERIFY_WITH_TIMEOUT(text("oracleStatusText").startsWith("0x"), 15000);
        const QString oracle = text("oracleStatusText");
        QVERIFY(text("balanceText").endsWith(" eKWH"));

        // Once more while the card is filled: it keeps what it had.
        CHECKED(addFault(fault));
        QTRY_VERIFY_WITH_TIMEOUT(m_ui->scope().read(rwaSummaryProvider).hasError(), 15000);
        QCOMPARE(text("oracleStatusText"), oracle);
        QVERIFY(!item("homeError"));
        QCOMPARE(text("metricValue_0"), figure);
        QVERIFY(m_toasts->isEmpty());
    }

    // A refused action tells the user in the action's own words and keeps
    // what is stored; the same action goes through once the fault is gone.
    // A 401 signs nobody out: a rejected token only shows as failed calls.
    void actionFaults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        for (const char *action :
             {"sign-in", "control mode", "control confirm", "consent", "inverter save", "sign-out"}) {
            for (const int status : {401, 403, 404, 500, 503})
                QTest::addRow("%s %d", action, status) << QString(action) << status;
        }
    }
    void actionFaults()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        CHECKED(openFor(action));
        CHECKED(addFault(statusRule(pathOf(action), status)));
        CHECKED(fire(action));
        QTRY_COMPARE_WITH_TIMEOUT(handled(endpointOf(action), status), 1, 10000);

        if (action == "sign-in") {
            const QString expected = status == 403
                ? QString("This desktop build is not authenticated with the live backend. Restart with APP_SHARED_KEY.")
                : QString("Sign in failed. Please try again.");
            QTRY_COMPARE_WITH_TIMEOUT(text("signInError"), expected, kSettleMs);
            QCOMPARE(router()->location(), QString("/signin"));
            QCOMPARE(storedToken(), std::nullopt);
            QVERIFY(!preferencesFile().contains("kv_desktop_selected_device"));
        } else if (action == "sign-out") {
            // The server's answer does not matter: the local session closes.
            QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/signin"), 10000);
            QCOMPARE(storedToken(), std::nullopt);
            PreferencesStore::flushInstance();
            QVERIFY(!preferencesFile().contains("kv_desktop_selected_device"));
            QVERIFY(m_toasts->isEmpty());
            return;
        } else {
            QString toast;
            if (action == "control mode")
                toast = "Auto update failed: " + actionWords(status);
            else if (action == "control confirm")
                toast = "Control failed: " + actionWords(status);
            else if (action == "inverter save")
                toast = "Save failed: " + actionWords(status);
            if (!toast.isEmpty()) {
                QTRY_COMPARE_WITH_TIMEOUT(lastToast(), toast, kSettleMs);
                QTRY_VERIFY_WITH_TIMEOUT(m_ui->showsText(toast), kSettleMs);
                QCOMPARE(m_toasts->size(), 1);
            }
            if (action == "consent")
                QTRY_COMPARE_WITH_TIMEOUT(text("consentError"), QString("Unable to update consent right now"), kSettleMs);
            if (action == "inverter save")
                QTRY_COMPARE_WITH_TIMEOUT(text("statusMessage"), QString("Could not save inverter LAN selection right now."), kSettleMs);
            QCOMPARE(router()->location(), action == "consent" ? QString("/change-consent") : routeOf(action));
            CHECKED(sessionKept());
        }
        if (status == 401)
            shoot("fault_action_" + QString(action).replace(QChar(0x20), QChar(0x5f)) + "_401");

        m_fx.backend().faults().clear();
        QVERIFY(m_ui->waitSettled());
        CHECKED(fire(action));
        QTRY_COMPARE_WITH_TIMEOUT(handled(endpointOf(action), 200), 1, 10000);
        if (action == "sign-in") {
            QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/home"), 10000);
            const std::optional<QString> token = storedToken();
            QVERIFY(token && !token->isEmpty());
        } else if (action == "consent") {
            QTRY_COMPARE_WITH_TIMEOUT(text("consentDoneText"), QString("Consent Updated"), kSettleMs);
        } else if (action == "inverter save") {
            QTRY_COMPARE_WITH_TIMEOUT(text("statusMessage"), QString("Inverter LAN source saved."), kSettleMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(text("dialogMessage"), QString(action == "control mode" ? "Auto stopped" : "Queued"), kSettleMs);
        }
    }

    // The network itself fails: nothing listens, a connect never completes,
    // an answer points at another origin. Home and sign-in each say so; the
    // console is itself again once the port answers.
    void transportFaults_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString signInUnreachable = "Unable to reach the backend. Check server/CORS and try again.";
        QTest::newRow("home, refused connection") << "home" << "refused" << kUnreachableText;
        QTest::newRow("home, connect time-out") << "home" << "connect time-out" << kNotLoadedText;
        QTest::newRow("home, cross-origin redirect") << "home" << "redirect" << kNotLoadedText;
        QTest::newRow("sign-in, refused connection") << "sign-in" << "refused" << signInUnreachable;
        QTest::newRow("sign-in, connect time-out") << "sign-in" << "connect time-out"
                                                   << "Sign in failed. Please try again.";
    }
    void transportFaults()
    {
        QFETCH(QString, where);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QString figure;
        if (where == "home") {
            QVERIFY(start("/home"));
            CHECKED(waitForHome());
            figure = text("metricValue_0");
        } else {
            CHECKED(openFor("sign-in"));
        }
        if (fault == "refused")
            m_front->refuse();
        else if (fault == "connect time-out")
            QVERIFY(m_front->takeNoConnections());
        else
            m_front->redirect("/summary");

        if (where == "home") {
            // A fresh run of the feed, past whatever the change cut short.
            m_ui->pressKey(Qt::Key_F5);
            QTRY_COMPARE_WITH_TIMEOUT(text("errorMessage"), message, 15000);
            CHECKED(sessionKept());
            if (fault == "refused")
                shoot("fault_home_refused");
            QVERIFY(m_front->open());
            m_front->redirect({});
            QVERIFY(m_ui->waitSettled());
            m_ui->click(item("refreshButton"));
            QTRY_VERIFY_WITH_TIMEOUT(item("homeBody"), 15000);
            QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_0"), figure, kSettleMs);
        } else {
            CHECKED(fire("sign-in"));
            QTRY_COMPARE_WITH_TIMEOUT(text("signInError"), message, 15000);
            QCOMPARE(storedToken(), std::nullopt);
            QVERIFY(m_front->open());
            CHECKED(fire("sign-in"));
            QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/home"), 15000);
            QVERIFY(storedToken().has_value());
        }
        QVERIFY(m_toasts->isEmpty());
    }

    // The page of an action is closed while its request is out: whatever
    // the answer, nothing of the closed page acts on it and nothing crashes.
    void closedMidAction_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *action : {"sign-in", "control mode", "control confirm", "consent", "inverter save"})
            QTest::newRow(action) << QString(action);
    }
    void closedMidAction()
    {
        QFETCH(QString, action);
        CHECKED(openFor(action));
        CHECKED(addFault(rule(pathOf(action), "status", {{"status", 500}, {"delay_ms", 1000}})));
        CHECKED(fire(action));
        const QString away = action == "sign-in" ? "/forgot-password" : "/home";
        router()->go(away);
        QTRY_COMPARE_WITH_TIMEOUT(handled(endpointOf(action), 500), 1, 10000);
        if (action == "sign-in") {
            // The session took the failure; the page that asked is gone.
            QTRY_VERIFY_WITH_TIMEOUT(m_ui->scope().read(authControllerProvider).hasError(), 10000);
            QCOMPARE(storedToken(), std::nullopt);
        } else {
            // Two more polls: the answer has long been dealt with.
            const int polls = handled("/summary", 200);
            QTRY_VERIFY_WITH_TIMEOUT(handled("/summary", 200) >= polls + 2, 10000);
            CHECKED(sessionKept());
        }
        QCOMPARE(router()->location(), away);
        QVERIFY2(m_toasts->isEmpty(), qPrintable(lastToast()));
    }

    // Hub ids that a path could trip on: one with "/" and a blank, which
    // are encoded and reach the hub; ".." and ".", which are never sent;
    // blanks only, which are no hub at all.
    void hubIds_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message"); // empty: the hub's figures
        QTest::newRow("slash and blank") << demo::kWorkshopHub << "Device: KV HUB/3" << QString();
        QTest::newRow("..") << ".." << "Device: .." << kNotLoadedText;
        QTest::newRow(".") << "." << "Device: ." << kNotLoadedText;
        QTest::newRow("blanks only") << "   " << "Device: —" << QString();
    }
    void hubIds()
    {
        QFETCH(QString, hub);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QVERIFY(start("/home"));
        CHECKED(waitForHome());
        const QString figure = text("metricValue_0");
        const int requests = m_handled.size();
        m_ui->scope().controller(selectedDeviceProvider)->chooseDevice(hub);
        QTRY_COMPARE_WITH_TIMEOUT(text("deviceLabel"), label, 10000);
        if (hub.trimmed().isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(item("noHubCard"), 10000);
        } else if (message.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(item("homeBody"), 10000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(text("errorMessage"), message, 10000);
        }
        if (hub == demo::kWorkshopHub) {
            QTRY_VERIFY_WITH_TIMEOUT(handled("/v1/app/devices/KV HUB/3/summary", 200) > 0
                                         || handled("/v1/app/devices/KV%20HUB%2F3/summary", 200) > 0,
                                     10000);
            QTRY_COMPARE_WITH_TIMEOUT(text("livePillText"), QString("Offline"), 10000);
            QVERIFY(!item("homeError"));
        } else if (hub.trimmed().isEmpty()) {
            QVERIFY(!item("homeBody"));
            QCOMPARE(text("livePillText"), QString("No hub"));
        }
        for (qsizetype i = requests; i < m_handled.size(); ++i)
            QVERIFY2(!m_handled[i].path.contains("/devices/./") && !m_handled[i].path.contains("/devices/../")
                         && !m_handled[i].path.contains("/devices//"),
                     qPrintable(m_handled[i].path));
        QCOMPARE(storedToken(), std::optional<QString>(m_token));
        if (QString(QTest::currentDataTag()) == "..")
            shoot("fault_hub_dotdot");

        m_ui->scope().controller(selectedDeviceProvider)->chooseDevice(demo::kHomeHub);
        QTRY_COMPARE_WITH_TIMEOUT(text("deviceLabel"), QString("Device: KV-HUB-0001"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_0"), figure, 10000);
        CHECKED(sessionKept());
    }

    // A preferences file that is not what the program wrote: the program
    // starts all the same, signed in from the credential store, and writes
    // a sound file again.
    void corruptPreferences_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("not JSON") << QByteArray("{\"kv_desktop_selected_device\": \"KV-HU") << true;
        QTest::newRow("a list") << QByteArray("[1, 2]") << true;
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12) << true;
        QTest::newRow("a hub id of the wrong kind")
            << QByteArray("{\"kv_desktop_selected_device\": 5, \"kv_desktop_polling_seconds\": \"x\"}") << false;
    }
    void corruptPreferences()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, setAside);
        QString file;
        QVERIFY(start("/home", true, [&file, &content] {
            file = PreferencesStore::defaultFilePath();
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }));
        CHECKED(waitForHome());
        QCOMPARE(text("deviceLabel"), QString("Device: KV-HUB-0001"));
        CHECKED(sessionKept());
        const QStringList aside =
            QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), setAside ? 1 : 0);
    }

    // A keyring that answers every call with an error (in a D-Bus session of
    // its own): the program starts signed out, and a sign-in the server
    // accepts still fails, since its token could not be kept.
    void failingCredentialStore()
    {
        if (qEnvironmentVariableIsSet("KV_FAILING_STORE_CHILD"))
            QSKIP("child run");
        QProcessEnvironment env;
        env.insert("KV_FAILING_STORE_CHILD", "1");
        const ChildRun run = runInPrivateBus("childWithFailingStore", env, 90000);
        QVERIFY2(run.finished, run.output.constData());
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("PASS   : TestFaultMatrix::childWithFailingStore()"), run.output.constData());
    }
    void childWithFailingStore()
    {
        if (!qEnvironmentVariableIsSet("KV_FAILING_STORE_CHILD"))
            QSKIP("runs only as the child of failingCredentialStore");
        SilentSecretService keyring(SilentSecretService::Mode::Refuse);
        QVERIFY(keyring.start());
        QVERIFY(start("/splash", false, [this] {
            // Each refused call fails at once; the limit only bounds a lost answer.
            m_ui->scope().overrideWith(credentialStoreProvider, testCredentialStore(1500ms));
        }));
        // The restore could not read the store: signed out, the splash offers sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(item("splashSignIn"), 20000);
        QVERIFY(!m_ui->scope().read(authControllerProvider).value().isAuthenticated());
        QVERIFY(!keyring.calls().isEmpty()); // the store was asked, and refused
        QVERIFY(m_ui->waitSettled());
        m_ui->click(item("splashSignIn"));
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QString("/signin"), kSettleMs);
        CHECKED(prepare("sign-in"));
        CHECKED(fire("sign-in"));
        QTRY_COMPARE_WITH_TIMEOUT(handled("/login", 200), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text("signInError"), QString("Sign in failed. Please try again."), 10000);
        QCOMPARE(router()->location(), QString("/signin"));
        shoot("fault_failing_keyring");
    }

    // Summaries with odd values: a map of the wrong kind fails the
    // decoding (the error card); odd entries count as absent or show as
    // their text, never fail; the hub's own figures come back once the
    // server sends them. "=" stands for what the page showed before.
    void oddSummaries_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message"); // empty: the page shows the summary
        QTest::addColumn<QString>("surplus"); // how the figure begins
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("lastSeen");
        QTest::newRow("wrong-kind maps") << "wrong-kind maps" << kNotLoadedText << "" << "" << "";
        QTest::newRow("wrong-kind entries") << "wrong-kind entries" << "" << "+— W" << "{n: 1}" << "Last seen: —";
        QTest::newRow("numbers as text") << "numbers as text" << "" << "+— W" << "=" << "=";
        // Whole, as the figures are written; the card cuts it with an ellipsis.
        QTest::newRow("1e308") << "1e308" << "" << "+1000000000000000010979063629440455417404923096773118463"
                               << "1e+308" << "=";
        QTest::newRow("NaN-like texts") << "NaN-like texts" << "" << "+— W" << "NaN" << "=";
    }
    void oddSummaries()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, surplus);
        QFETCH(QString, events);
        QFETCH(QString, lastSeen);
        QVERIFY(start("/home"));
        CHECKED(waitForHome());
        const QString figure = text("metricValue_0");
        const QString eventsBefore = text("metricValue_1");
        const QString lastSeenBefore = text("lastSeenText");
        const int summaries = handled("/summary", 200);

        if (change == "numbers as text") {
            QString error;
            QVERIFY2(m_fx.backend().applySwitch("numbers-as-text", "KV-HUB-0001=on", &error), qPrintable(error));
        } else {
            QJsonObject summary = awaitTask(m_fx.client(m_token)->get("/v1/app/devices/KV-HUB-0001/summary"))
                                      .body.json()
                                      .toObject();
            QJsonObject latest = summary["latest"].toObject();
            QJsonObject payload = latest["payload"].toObject();
            QJsonObject kpis = summary["kpis"].toObject();
            if (change == "wrong-kind maps") {
                summary["consent"] = "yes";
                summary["traces"] = 7;
            } else if (change == "wrong-kind entries") {
                for (const char *key : {"export_w", "pv_w", "power_w", "load_w", "grid_w"})
                    payload[key] = QJsonArray{1};
                kpis["events_24h"] = QJsonObject{{"n", 1}};
                summary["last_seen_ts"] = 12345;
            } else if (change == "1e308") {
                for (const char *key : {"export_w", "pv_w", "power_w", "load_w", "grid_w", "battery_soc"})
                    payload[key] = 1e308;
                kpis["events_24h"] = 1e308;
            } else {
                payload["export_w"] = "NaN";
                payload["pv_w"] = "Infinity";
                payload["power_w"] = "-Infinity";
                payload["battery_soc"] = "1e999";
                kpis["events_24h"] = "NaN";
            }
            latest["payload"] = payload;
            summary["latest"] = latest;
            summary["kpis"] = kpis;
            CHECKED(
                addFault(rule(kSummaryPath, "body",
                              {{"text", QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))}})));
        }
        // One answer may still be to a poll sent before the rule: wait for
        // two of the odd kind after it, then for the page to show them.
        QTRY_VERIFY_WITH_TIMEOUT(handled("/summary", 200) >= summaries + 3 || item("homeError"), 15000);
        if (!message.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(text("errorMessage"), message, 10000);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(text("metricValue_0").startsWith(surplus), qPrintable(text("metricValue_0")),
                                      10000);
            QVERIFY(!item("homeError"));
            QVERIFY(text("metricValue_0").endsWith(" W"));
            QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_1"), events == "=" ? eventsBefore : events, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(text("lastSeenText"), lastSeen == "=" ? lastSeenBefore : lastSeen, 10000);
        }
        shoot("fault_odd_" + QString(change).replace(' ', '_'));

        m_fx.backend().faults().clear();
        QString error;
        QVERIFY(m_fx.backend().applySwitch("numbers-as-text", "KV-HUB-0001=off", &error));
        m_ui->pressKey(Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(item("homeBody"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text("metricValue_0"), figure, 10000);
        CHECKED(sessionKept());
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
