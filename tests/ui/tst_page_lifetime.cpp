/*
 * Drives the real root view through the router and checks what remains of a page's work once the
 * page is left, and when a page is kept or built anew. Each test calls start(), which builds a new
 * harness against the recording server made in init(); cleanup() takes both down again. The tests
 * steer with router()->go() and judge by the requests the server has recorded and by the router's
 * stack. Those that leave a page early also wait for the pending answers to land, and then a
 * little longer, before they judge.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/hub_feed.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "features/home/home_model.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "recording_server.h"
#include "task_helpers.h"

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kHub = QStringLiteral("hub-1");
// Serves as both feed pauses, so a live feed soon asks again and the waits below can be written as
// multiples of it.
constexpr auto kPause = 300ms;

// Both /auth/me and /auth/login answer with this account. Its one device is also its default, so
// /home has a hub to fetch summaries for.
QJsonObject accountJson()
{
    return QJsonObject{{"user", QJsonObject{{"id", 7},
                                            {"email", "owner@kelvora.example"},
                                            {"default_device_id", kHub},
                                            {"devices", QJsonArray{kHub}}}}};
}

} // namespace

// Pages live exactly as long as they are on the router's stack: the real
// root view, navigated through the router, against a recording server on
// loopback whose answers can come late.
class TestPageLifetime : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<QmlHarness> m_ui;
    // Read while a request is being answered, so a test sets it before start(). init() puts it
    // back to 0.
    int m_lateMs = 0; // delay of the account answers (/auth/*)

    AppRouter *router() { return rootAppRouter(); }

    // Matches the end of the path, slash included: "/rwa-summary" does not end with "/summary",
    // because a hyphen stands before the word. The two feeds are therefore counted apart.
    int requestsTo(const QByteArray &endpoint) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server->requests())
            n += r.path.endsWith(endpoint) ? 1 : 0;
        return n;
    }

    // Only the /auth answers wait for m_lateMs; summaries are answered at once. A path not listed
    // here gets a 404, yet it is recorded and can still be counted.
    ScriptedResponse answer(const RecordedRequest &request) const
    {
        if (request.path == "/v1/app/auth/me")
            return ScriptedResponse::json(200, accountJson()).after(m_lateMs);
        if (request.path == "/v1/app/auth/login") {
            QJsonObject body = accountJson();
            body.insert("token", "token-2");
            return ScriptedResponse::json(200, body).after(m_lateMs);
        }
        if (request.path.endsWith("/rwa-summary"))
            return ScriptedResponse::json(200, QJsonObject{{"device_id", kHub}});
        if (request.path.endsWith("/summary"))
            return ScriptedResponse::json(200, QJsonObject{{"device_id", kHub}, {"device_status", "active"}});
        return ScriptedResponse::json(404, QJsonObject{{"detail", "not_found"}});
    }

    // The root view at `location`, signed in when `token` is given.
    bool start(const QString &location, const QString &token = {})
    {
        // The order matters: the pauses are overridden, the token stored and the location set
        // before loadRoot(), so the first page shown is already the wanted one, with the short
        // pauses and the sign-in in place. A failing credential store is logged and returned as
        // false, which fails the caller's QVERIFY.
        m_ui = std::make_unique<QmlHarness>(AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        m_ui->scope().overrideWith(feedPausesProvider, FeedPauses{kPause, kPause});
        try {
            if (!token.isEmpty())
                awaitTask(testCredentialStore().set(token));
        } catch (const std::exception &e) {
            qWarning() << e.what();
            return false;
        }
        router()->go(location);
        return m_ui->loadRoot();
    }

    // Null while no home screen is shown, and also while the screen has no model yet, so callers
    // wait for it or check it.
    HomeModel *homeModel() const
    {
        QQuickItem *screen = m_ui->find(QStringLiteral("homeScreen"));
        return screen ? screen->findChild<HomeModel *>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        // A skip raised here skips every test of the class, so none of them touches a keyring
        // outside the private bus.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    void init()
    {
        m_lateMs = 0;
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    void cleanup()
    {
        // The UI goes before the server it talks to, so no page is left polling a closed port. The
        // sign-in is forgotten last, so the next test starts without this one's token.
        m_ui.reset();
        m_server.reset();
        forgetSignIn();
    }

    // Leaving home destroys its model, and with it both feeds stop.
    void leftHomeStopsPolling()
    {
        QVERIFY(start(QStringLiteral("/home"), QStringLiteral("token-1")));
        // Two summaries show that the feed is repeating; one could be just the first fetch.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("/summary") >= 2, 10000);
        const QPointer<HomeModel> model = homeModel();
        QVERIFY(model);

        router()->go(QStringLiteral("/signin"));
        QTRY_VERIFY(model.isNull());
        QTRY_VERIFY(!m_ui->find(QStringLiteral("homeScreen")));
        // An answer in flight may still land; nothing new is asked after it.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->pendingAnswers(), 0, 10000);
        // The counts are taken one pause after the last answer, so a late arrival is already in
        // them. The next wait is 3 x 300 = 900 ms, long enough for a feed still alive to ask again
        // and change a count.
        QTest::qWait(int(kPause.count()));
        const int summaries = requestsTo("/summary");
        const int oracles = requestsTo("/rwa-summary");
        QTest::qWait(int(3 * kPause.count()));
        QCOMPARE(requestsTo("/summary"), summaries);
        QCOMPARE(requestsTo("/rwa-summary"), oracles);
    }

    // A sign-in whose answer comes after the user went elsewhere signs in,
    // but does not pull the user back to /home.
    void lateSignInDoesNotNavigate()
    {
        m_lateMs = 700;
        QVERIFY(start(QStringLiteral("/signin")));
        QTRY_VERIFY(m_ui->find(QStringLiteral("emailField")));
        m_ui->typeInto(m_ui->find(QStringLiteral("emailField")), QStringLiteral("owner@kelvora.example"));
        m_ui->typeInto(m_ui->find(QStringLiteral("passwordField")), QStringLiteral("secret-1"));
        m_ui->pressKey(Qt::Key_Return);
        // The request is recorded on arrival while its answer is held for 700 ms, so the page is
        // left with the sign-in still in flight.
        QTRY_COMPARE(requestsTo("/auth/login"), 1);

        router()->go(QStringLiteral("/register"));
        QTRY_VERIFY(!m_ui->find(QStringLiteral("emailField")));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->pendingAnswers() == 0 && requestsTo("/auth/login") == 1, 5000);
        // The answer has left the server by now; this gives the client time to handle it, and a
        // wrong jump to /home time to show in the stack.
        QTest::qWait(500);
        QCOMPARE(router()->stack(), QStringList{QStringLiteral("/register")});
    }

    // The splash closed before its restore ends does not navigate afterwards.
    void closedSplashDoesNotNavigate()
    {
        m_lateMs = 700;
        QVERIFY(start(QStringLiteral("/splash"), QStringLiteral("token-1")));
        QTRY_COMPARE(requestsTo("/auth/me"), 1);
        router()->go(QStringLiteral("/register"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->pendingAnswers() == 0, 5000);
        QTest::qWait(500);
        QCOMPARE(router()->stack(), QStringList{QStringLiteral("/register")});
    }

    // Going to the location already shown keeps its page; other query
    // arguments build the page anew with them.
    void sameLocationKeepsThePage()
    {
        QVERIFY(start(QStringLiteral("/reset-password?token=first")));
        QTRY_VERIFY(m_ui->find(QStringLiteral("passwordResetScreen")));
        QPointer<QQuickItem> page = m_ui->find(QStringLiteral("passwordResetScreen"));
        // The typed text marks this very page: a rebuilt one would come up with an empty field.
        m_ui->typeInto(m_ui->find(QStringLiteral("newPasswordField")), QStringLiteral("typed"));

        router()->go(QStringLiteral("/reset-password?token=first"));
        QTest::qWait(100);
        QCOMPARE(m_ui->find(QStringLiteral("passwordResetScreen")), page.data());
        QCOMPARE(QmlHarness::textOf(m_ui->find(QStringLiteral("newPasswordField"))), QStringLiteral("typed"));

        router()->go(QStringLiteral("/reset-password?token=second"));
        // The guarded pointer turns null when the old page is destroyed. Waiting for that first
        // makes sure the page found next is the new one.
        QTRY_VERIFY(page.isNull());
        QTRY_VERIFY(m_ui->find(QStringLiteral("passwordResetScreen")));
        QCOMPARE(m_ui->find(QStringLiteral("passwordResetScreen"))->property("token").toString(),
                 QStringLiteral("second"));
    }

    // The same rule for a section that owns a model: going to /home again must keep the model too,
    // or its feeds would start over.
    void sameSectionKeepsTheSection()
    {
        QVERIFY(start(QStringLiteral("/home"), QStringLiteral("token-1")));
        QTRY_VERIFY_WITH_TIMEOUT(homeModel(), 10000);
        const QPointer<HomeModel> model = homeModel();
        router()->go(QStringLiteral("/home"));
        QTest::qWait(100);
        QVERIFY(model);
        QCOMPARE(homeModel(), model.data());
    }

    // No QML item reaches the network, whatever address it is given.
    void qmlCannotReachTheNetwork()
    {
        QVERIFY(start(QStringLiteral("/register")));
        // The address points at the recording server, so a request that got out would be counted.
        // The image status alone would prove little, since the server's 404 would also end in an
        // error.
        const QByteArray source = "import QtQuick\nImage { source: \"" + m_server->baseUrl().toUtf8()
            + "/pixel.png\" }\n";
        QQmlComponent component(&m_ui->engine());
        component.setData(source, QUrl(QStringLiteral("qrc:/probe/Probe.qml")));
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        QTRY_COMPARE(image->property("status").toInt(), 3); // Image.Error
        QTest::qWait(200);
        QCOMPARE(requestsTo("/pixel.png"), 0);
    }
};

QTEST_MAIN(TestPageLifetime)
#include "tst_page_lifetime.moc"
