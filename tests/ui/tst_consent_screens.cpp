#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "core/network/api_client.h"
#include "core/storage/preferences_store.h"
#include "dev_backend.h"
#include "qml_harness.h"
#include "signed_in_ui.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kAppKey = QStringLiteral("ui-consent-app-key");
const QString &kDemo = demo::kEmail;
const QString &kPassword = demo::kPassword;
} // namespace

// Both consent pages end to end: the real root view offscreen, signed in
// to the demo hub KV-HUB-0001 (consent given) on the local backend, whose
// summary feed waits a minute between polls, so what changes after a save
// comes from the feed's restart.
class TestConsentScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QmlHarness> m_ui;
    int m_summaries = 0;

    AppRouter *router() { return rootAppRouter(); }
    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }
    QString text(const char *name) const { return QmlHarness::textOf(item(name)); }
    QString switchState() const
    {
        const QQuickItem *toggle = item("consentSwitch");
        return !toggle                             ? QStringLiteral("missing")
            : toggle->property("checked").toBool() ? QStringLiteral("on")
                                                   : QStringLiteral("off");
    }
    void fault(const QString &name, const QString &value)
    {
        QString error;
        QVERIFY2(m_backend->applySwitch(name, value, &error), qPrintable(error));
    }
    void shoot(const QString &name)
    {
        m_ui->saveScreenshot(name);
    }
    void openChangePage()
    {
        QVERIFY(m_ui->waitSettled());
        m_ui->click(item("changeConsentButton"));
        QTRY_COMPARE(router()->stack(), (QStringList{"/consent-privacy", "/change-consent"}));
        QVERIFY(m_ui->waitSettled());
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
        DevBackend::Options options;
        options.appKey = kAppKey;
        options.hubSwitches = {{QStringLiteral("last-seen"), QStringLiteral("KV-HUB-0001=12")}};
        m_backend = startUiBackend(options);
        QVERIFY(m_backend);
        connect(m_backend.get(), &DevBackend::requestHandled, this,
                [this](const QString &, const QString &path, int) { m_summaries += path.endsWith("/summary"); });

        const QString base = m_backend->baseUrl().toString();
        const QString token =
            awaitTask(AuthRepository(std::make_shared<ApiClient>(kAppKey, base)).login(kDemo, kPassword)).token;
        awaitTask(testCredentialStore().set(token));

        m_ui = std::make_unique<QmlHarness>(AppEnv{base, kAppKey});
        m_ui->scope().overrideWith(feedPausesProvider, FeedPauses{60s, 60s});
        // The first summary comes late, to see the page before it.
        fault(QStringLiteral("delay"), QStringLiteral("/v1/app/devices/*/summary=1200"));
        router()->go(QStringLiteral("/consent-privacy"));
        QVERIFY(m_ui->loadRoot(QSize(1100, 900)));
    }
    void cleanupTestCase()
    {
        m_ui.reset();
        m_backend.reset();
        forgetSignIn();
    }

    // Before the first summary the page shows not granted, not a loading
    // state; the summary then turns it to granted with its age.
    void notGrantedUntilTheFirstSummary()
    {
        QTRY_VERIFY(item("consentPillText"));
        QCOMPARE(m_summaries, 0);
        QCOMPARE(text("consentPillText"), QStringLiteral("Access Revoked"));
        QVERIFY(!item("consentAgeText"));
        QVERIFY(!item("consentShield")->property("granted").toBool());
        QCOMPARE(text("screenTitle"), QStringLiteral("Consent & Privacy"));
        shoot("consent_privacy_before_summary");
        m_backend->faults().clear();

        QTRY_COMPARE_WITH_TIMEOUT(text("consentPillText"), QStringLiteral("Access Granted"), 10000);
        QCOMPARE(text("consentParagraph"),
                 QString::fromUtf8("You have granted explicit consent to Kelvora\u2019s AI optimization and control "
                                   "of your energy devices."));
        // The hub reported 12 s before the answer; a slow run may reach the
        // check a second or two later.
        static const QRegularExpression age(QStringLiteral("^as of 1[2-4]s ago$"));
        QVERIFY2(age.match(text("consentAgeText")).hasMatch(), qPrintable(text("consentAgeText")));
        QVERIFY(item("consentShield")->property("granted").toBool());
        QTRY_VERIFY(!item("consentShield")->property("animating").toBool());
        shoot("consent_privacy_granted");
    }

    // A poll with the same consent moves nothing on the shield.
    void equalPollAnimatesNothing()
    {
        QQuickItem *shield = item("consentShield");
        const int before = m_summaries;
        m_ui->scope().invalidate(dashboardSummaryProvider);
        QTRY_COMPARE(m_summaries, before + 1);
        for (int i = 0; i < 10; ++i) {
            QVERIFY(!shield->property("animating").toBool());
            QTest::qWait(30);
        }
        QCOMPARE(text("consentPillText"), QStringLiteral("Access Granted"));
    }

    // Revoke with the keyboard: a failed save first, then a slow one, the
    // done view, back to Consent & Privacy showing the restarted feed's answer.
    void revoke()
    {
        openChangePage();
        QCOMPARE(switchState(), QStringLiteral("on")); // the hub's consent
        QCOMPARE(text("saveConsentButton"), QStringLiteral("Save"));
        shoot("change_consent_on");

        m_ui->pressKey(Qt::Key_Space);
        QTRY_COMPARE(switchState(), QStringLiteral("off"));
        shoot("change_consent_off");

        fault(QStringLiteral("fail"), QStringLiteral("/v1/app/devices/*/consent=503"));
        m_ui->pressKey(Qt::Key_Return);
        QTRY_COMPARE(text("consentError"), QStringLiteral("Unable to update consent right now"));
        QCOMPARE(switchState(), QStringLiteral("off"));
        QCOMPARE(text("saveConsentButton"), QStringLiteral("Save"));
        shoot("change_consent_error");
        m_backend->faults().clear();

        fault(QStringLiteral("delay"), QStringLiteral("/v1/app/devices/*/consent=1000"));
        const int summariesBefore = m_summaries;
        m_ui->pressKey(Qt::Key_Return);
        QTRY_COMPARE(text("saveConsentButton"), QStringLiteral("Saving..."));
        QVERIFY(!item("consentError"));
        QVERIFY(!item("saveConsentButton")->isEnabled());
        m_ui->saveScreenshot("change_consent_saving");

        QTRY_VERIFY(item("consentDoneText"));
        QCOMPARE(text("consentDoneText"), QStringLiteral("Consent Updated"));
        QCOMPARE(item("consentThumb")->property("tone").value<QColor>(), QColor(0xFFFF5C5C));
        m_backend->faults().clear();
        shoot("change_consent_done_revoked");

        QTRY_COMPARE_WITH_TIMEOUT(router()->stack(), QStringList{"/consent-privacy"}, 3000);
        QVERIFY(m_summaries > summariesBefore); // the feed restarted; its pause is a minute
        QTRY_COMPARE(text("consentPillText"), QStringLiteral("Access Revoked"));
        QCOMPARE(text("consentParagraph"),
                 QStringLiteral(
                     "AI optimization is currently disabled. You can opt in again at any time from this screen."));
        QVERIFY(!item("consentShield")->property("granted").toBool());
        shoot("consent_privacy_revoked");
    }

    // Esc leaves the change page unsaved, and Consent & Privacy, with
    // nothing below it, goes home.
    void escapeGoesBack()
    {
        openChangePage();
        QCOMPARE(switchState(), QStringLiteral("off"));
        m_ui->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(router()->stack(), QStringList{"/consent-privacy"});
        QVERIFY(m_ui->waitSettled());
        QCOMPARE(text("consentPillText"), QStringLiteral("Access Revoked"));
    }

    void grantAgain()
    {
        openChangePage();
        QCOMPARE(switchState(), QStringLiteral("off")); // follows the hub: revoked now
        m_ui->click(item("consentSwitch"));
        QTRY_COMPARE(switchState(), QStringLiteral("on"));
        m_ui->click(item("saveConsentButton"));
        QTRY_VERIFY(item("consentDoneText"));
        QCOMPARE(item("consentThumb")->property("tone").value<QColor>(), QColor(0xFF21D4FF));
        shoot("change_consent_done_granted");
        QTRY_COMPARE_WITH_TIMEOUT(router()->stack(), QStringList{"/consent-privacy"}, 3000);
        QTRY_COMPARE(text("consentPillText"), QStringLiteral("Access Granted"));
        QVERIFY(m_ui->waitSettled());

        m_ui->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(router()->stack(), QStringList{"/home"});
    }
};

QTEST_MAIN(TestConsentScreens)
#include "tst_consent_screens.moc"
