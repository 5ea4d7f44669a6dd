#include <QQmlComponent>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "qml_harness.h"

// The pages around sign-in that need no session: register, the three mobile
// placeholders and the terms dialog.
class TestAccountPagesUi : public QObject
{
    Q_OBJECT
private:
    QmlHarness *m_ui = nullptr;
    AppRouter *router() { return rootAppRouter(); }

    void settle() { QVERIFY(m_ui->waitSettled()); }

    // A screen made on its own at the given size, over the page shown; its
    // layout follows its own size.
    std::unique_ptr<QQuickItem> placeScreen(const QByteArray &type, QSizeF size)
    {
        QQmlComponent component(&m_ui->engine());
        component.setData("import QtQuick\nimport Kelvora\n" + type + " {}", QUrl("qrc:/tests/screen_host.qml"));
        std::unique_ptr<QQuickItem> screen(
            qobject_cast<QQuickItem *>(component.beginCreate(m_ui->engine().rootContext())));
        if (!screen) {
            qWarning() << component.errorString();
            return screen;
        }
        screen->setParentItem(m_ui->window()->contentItem());
        screen->setSize(size);
        component.completeCreate();
        return screen;
    }
    // A part by objectName among the screen's items (a repeater's items are
    // the screen's children as items, not as objects).
    static QQuickItem *part(QQuickItem *screen, const char *name)
    {
        if (QQuickItem *found = screen->findChild<QQuickItem *>(QString::fromLatin1(name)))
            return found;
        for (QQuickItem *child : screen->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem *found = part(child, name))
                return found;
        }
        return nullptr;
    }
    // Where a part sits inside its screen.
    static QPointF at(QQuickItem *screen, const char *name) { return part(screen, name)->mapToItem(screen, QPointF()); }

private slots:
    void initTestCase()
    {
        m_ui = new QmlHarness;
        QVERIFY(m_ui->loadRoot(QSize(1280, 820)));
    }
    void cleanupTestCase() { delete m_ui; }

    void registerLeadsBackToSignIn()
    {
        router()->go("/register");
        QTRY_VERIFY(m_ui->find("registerScreen"));
        QTRY_VERIFY(m_ui->showsText("Use mobile onboarding first"));
        QVERIFY(m_ui->showsText("Desktop registration will come after the login/session milestone. Existing users "
                                "can sign in now."));
        settle();
        m_ui->saveScreenshot("register");
        m_ui->click(m_ui->find("registerBackToSignIn"));
        QTRY_COMPARE(router()->location(), QString("/signin"));

        router()->go("/register");
        QTRY_VERIFY(m_ui->find("registerBack"));
        settle();
        m_ui->click(m_ui->find("registerBack"));
        QTRY_COMPARE(router()->location(), QString("/signin"));
    }

    void placeholderShowsItsRouteTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("onboarding") << "/onboarding" << "Guided Onboarding";
        QTest::newRow("connector-setup") << "/connector-setup" << "Pair New Hub";
        QTest::newRow("device-picker") << "/device-picker" << "Device Picker";
    }
    void placeholderShowsItsRouteTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        router()->go(path);
        QTRY_VERIFY(m_ui->find("mobilePlaceholderScreen"));
        QTRY_COMPARE(QmlHarness::textOf(m_ui->find("placeholderTitle")), title);
        QCOMPARE(QmlHarness::textOf(m_ui->find("placeholderAction")), QString("Open Devices"));
        settle();
        m_ui->saveScreenshot("placeholder_" + path.mid(1));
        m_ui->click(m_ui->find("placeholderAction"));
        QTRY_COMPARE(router()->location(), QString("/devices"));
    }

    void placeholderBackPopsOrGoesHome()
    {
        // Nothing to pop: home.
        router()->go("/onboarding");
        QTRY_VERIFY(m_ui->find("placeholderBack"));
        settle();
        m_ui->click(m_ui->find("placeholderBack"));
        QTRY_COMPARE(router()->location(), QString("/home"));

        // Pushed over another page: back to it.
        router()->go("/settings");
        router()->push("/connector-setup");
        QTRY_VERIFY(m_ui->find("mobilePlaceholderScreen"));
        settle();
        m_ui->click(m_ui->find("placeholderBack"));
        QTRY_COMPARE(router()->stack(), QStringList{"/settings"});
    }

    // Rows sit at fractions of the height, sizes follow the scale
    // (width / 390 within 0.85..1.2), the pill is 78 % of the width within
    // 280..340. A short window moves the entry rows up instead of letting
    // "Register" run into the footer; nothing overlaps at any size.
    void splashLayout_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("pill");
        QTest::addColumn<bool>("tall"); // the rows at their fractions; else at most there
        QTest::newRow("300 x 700: both clamp up") << QSizeF(300, 700) << 0.85 << 280.0 << true;
        QTest::newRow("400 x 1000") << QSizeF(400, 1000) << 400.0 / 390 << 312.0 << true;
        QTest::newRow("500 x 844: both clamp down") << QSizeF(500, 844) << 1.2 << 340.0 << true;
        QTest::newRow("1280 x 1000") << QSizeF(1280, 1000) << 1.2 << 340.0 << true;
        QTest::newRow("900 x 600: short") << QSizeF(900, 600) << 1.2 << 340.0 << false;
        QTest::newRow("900 x 560: the window's least height") << QSizeF(900, 560) << 1.2 << 340.0 << false;
        QTest::newRow("360 x 560: least width and height") << QSizeF(360, 560) << 360.0 / 390 << 280.8 << false;
    }
    void splashLayout()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QFETCH(double, pill);
        QFETCH(bool, tall);
        const double h = size.height();
        const auto screen = placeScreen("SplashScreen", size);
        QVERIFY(screen);
        // Made once the restore has ended.
        QTRY_VERIFY(part(screen.get(), "splashSignIn") && part(screen.get(), "splashSignIn")->isVisible());
        QQuickItem *signIn = part(screen.get(), "splashSignIn");
        QVERIFY(qAbs(signIn->width() - pill) < 1e-6);
        QCOMPARE(signIn->height(), 58 * scale);
        QCOMPARE(at(screen.get(), "splashBrand").y(), 0.44 * h - 50 * scale);
        QCOMPARE(at(screen.get(), "splashFooter"), QPointF(24 * scale, 0.88 * h));
        QCOMPARE(part(screen.get(), "splashFooter")->width(), size.width() - 48 * scale);
        const double top = at(screen.get(), "splashSignIn").y();
        QCOMPARE(at(screen.get(), "splashSignIn").x(), (size.width() - pill) / 2);
        QCOMPARE(at(screen.get(), "splashRegister").y(), top + 78 * scale);
        if (tall)
            QCOMPARE(top, 0.68 * h);
        else
            QVERIFY(top <= 0.68 * h);

        const auto bottomOf
            = [&](const char *name) { return at(screen.get(), name).y() + part(screen.get(), name)->height(); };
        QVERIFY2(
            bottomOf("splashRegister") <= 0.88 * h,
            qPrintable(
                QString("Register ends at %1, the footer starts at %2").arg(bottomOf("splashRegister")).arg(0.88 * h)));
        // Where the rows moved up, the room kept for "Register" before it
        // was made is what it takes.
        if (top < 0.68 * h)
            QCOMPARE(bottomOf("splashRegister"), 0.88 * h - 8 * scale);
        QVERIFY(bottomOf("splashSignIn") <= at(screen.get(), "splashRegister").y());
        QVERIFY(bottomOf("splashTagline") <= top);
        if (size == QSizeF(900, 600))
            m_ui->saveScreenshot("splash_900x600");
    }

    // Narrow below 840 px: the screen scale, the pill 82 % of the width
    // within 300..360, a gap of 18 % of the height within 48..160 times the
    // scale. Wide from 840: width / 1440 within 0.95..1.12 for the card.
    void signInLayout_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("pill"); // narrow only
        QTest::newRow("300 x 700") << QSizeF(300, 700) << false << 0.85 << 300.0;
        QTest::newRow("390 x 844") << QSizeF(390, 844) << false << 1.0 << 319.8;
        QTest::newRow("439 x 200: short window") << QSizeF(439, 200) << false << 439.0 / 390 << 359.98;
        QTest::newRow("839 x 1000: tall window") << QSizeF(839, 1000) << false << 1.2 << 360.0;
        QTest::newRow("840") << QSizeF(840, 700) << true << 0.95 << 0.0;
        QTest::newRow("1440") << QSizeF(1440, 800) << true << 1.0 << 0.0;
        QTest::newRow("1512") << QSizeF(1512, 800) << true << 1.05 << 0.0;
        QTest::newRow("2400") << QSizeF(2400, 800) << true << 1.12 << 0.0;
    }
    void signInLayout()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, wide);
        QFETCH(double, scale);
        QFETCH(double, pill);
        const auto screen = placeScreen("SignInScreen", size);
        QVERIFY(screen);
        QTRY_VERIFY(part(screen.get(), wide ? "wideLayout" : "narrowLayout"));
        QVERIFY(!part(screen.get(), wide ? "narrowLayout" : "wideLayout"));
        if (wide) {
            QVERIFY(qAbs(part(screen.get(), "signInCard")->width() - 500 * scale) < 1e-6);
            return;
        }
        QQuickItem *button = part(screen.get(), "signInButton");
        QVERIFY(qAbs(button->width() - pill) < 1e-6);
        QVERIFY(qAbs(button->height() - 56 * scale) < 1e-6);
        const double gap = std::clamp(size.height() * 0.18, 48.0, 160.0) * scale;
        QVERIFY2(qAbs(part(screen.get(), "narrowTopGap")->height() - gap) < 1e-6,
                 qPrintable(QString::number(part(screen.get(), "narrowTopGap")->height())));
    }

    // The card is 510 x its scale, at most the width less 32: narrow below
    // 840 px at width / 390 within 0.9..1.1, wide at width / 1440 within
    // 0.92..1.08. The wide copy gives way so copy and card stay inside.
    void resetLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("card");
        QTest::newRow("300: the width limits") << 300.0 << false << 268.0;
        QTest::newRow("600") << 600.0 << false << 561.0;
        QTest::newRow("839") << 839.0 << false << 561.0;
        QTest::newRow("840") << 840.0 << true << 510 * 0.92;
        QTest::newRow("900") << 900.0 << true << 510 * 0.92;
        QTest::newRow("1029") << 1029.0 << true << 510 * 0.92;
        QTest::newRow("1440") << 1440.0 << true << 510.0;
        QTest::newRow("1500") << 1500.0 << true << 510 * 1500.0 / 1440;
        QTest::newRow("2000") << 2000.0 << true << 510 * 1.08;
    }
    void resetLayout()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(double, card);
        const auto screen = placeScreen("PasswordResetScreen", QSizeF(width, 820));
        QVERIFY(screen);
        QTRY_VERIFY(part(screen.get(), wide ? "resetWideLayout" : "resetNarrowLayout"));
        QVERIFY(qAbs(part(screen.get(), "resetCard")->width() - card) < 1e-6);
        QCOMPARE(part(screen.get(), "resetHeadline")->isVisible(), wide);

        // Headline and card lie wholly inside the screen, side by side when
        // wide (once the row has been laid out).
        const QRectF inside(0, 0, width, 820);
        const auto rectOf = [&](const char *name) {
            QQuickItem *item = part(screen.get(), name);
            return item->mapRectToItem(screen.get(), QRectF(0, 0, item->width(), item->height()));
        };
        QTRY_VERIFY2(inside.contains(rectOf("resetCard")),
                     qPrintable(QString("card at %1..%2 of %3")
                                    .arg(rectOf("resetCard").left())
                                    .arg(rectOf("resetCard").right())
                                    .arg(width)));
        if (wide) {
            QTRY_VERIFY2(inside.contains(rectOf("resetHeadline")),
                         qPrintable(QString("headline at %1..%2")
                                        .arg(rectOf("resetHeadline").left())
                                        .arg(rectOf("resetHeadline").right())));
            QTRY_VERIFY2(rectOf("resetHeadline").right() < rectOf("resetCard").left(),
                         qPrintable(QString("headline ends at %1, card starts at %2")
                                        .arg(rectOf("resetHeadline").right()).arg(rectOf("resetCard").left())));
        }
        if (width == 900.0)
            m_ui->saveScreenshot("reset_wide_900");
    }

    void termsScrollInsideTheirBox()
    {
        router()->go("/register");
        QTRY_VERIFY(m_ui->find("registerScreen"));
        QQmlComponent component(&m_ui->engine());
        component.setData("import QtQuick\nimport Kelvora\nItem { anchors.fill: parent\n"
                          "  TermsModal { id: terms }\n  Component.onCompleted: terms.open() }",
                          QUrl("qrc:/tests/terms_host.qml"));
        QObject *created = component.beginCreate(m_ui->engine().rootContext());
        QVERIFY2(created, qPrintable(component.errorString()));
        auto *host = qobject_cast<QQuickItem *>(created);
        host->setParentItem(m_ui->window()->contentItem());
        component.completeCreate();

        QTRY_VERIFY(m_ui->find("termsBox"));
        QQuickItem *box = m_ui->find("termsBox");
        QCOMPARE(box->height(), 360.0 * 1.2); // the scale at 1280 wide
        QVERIFY(box->property("contentHeight").toReal() > box->height());
        QTRY_VERIFY(m_ui->showsText("Terms of Service"));
        QVERIFY(QmlHarness::textOf(m_ui->find("termsText")).startsWith("Kelvora \u2014 Terms of Service (Preview)\n"));
        QQuickItem *close = m_ui->find("termsClose");
        settle(); // the dialog's opening transition
        const QPointF closeBefore = close->mapToScene(QPointF(0, 0));
        m_ui->saveScreenshot("terms");

        // Legible: however glassy the dialog asks to be, panel and dimming
        // together let at most 2 % of the page through, so no page text runs
        // through the terms (a 72 % panel over 35 % dimming let 18 % through).
        const QColor panel = m_ui->find("dialogPanel")->property("color").value<QColor>();
        const QColor dim = m_ui->find("dialogDim")->property("color").value<QColor>();
        const double through = (1 - panel.alphaF()) * (1 - dim.alphaF());
        QVERIFY2(through <= 0.02, qPrintable(QString::number(through)));

        // Scroll with the wheel: the text moves, the title row and Close stay.
        const QPoint inBox = box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint();
        for (int i = 0; i < 5; ++i) {
            QWheelEvent wheel(inBox, m_ui->window()->mapToGlobal(inBox), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_ui->window(), &wheel);
        }
        QTRY_VERIFY(box->property("contentY").toReal() > 0);
        QCOMPARE(close->mapToScene(QPointF(0, 0)), closeBefore);

        m_ui->click(close);
        QTRY_VERIFY(!m_ui->find("termsBox"));
        delete host;
    }
};

QTEST_MAIN(TestAccountPagesUi)
#include "tst_account_pages_ui.moc"
