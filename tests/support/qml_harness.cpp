/*
 * Shows the app's root QML view in a window, finds items by walking the visual tree, and drives
 * them with synthetic mouse and key events. loadRoot() must succeed before any lookup or input,
 * since these work on the m_window it sets. Waiting rests on stillMoving(), which reads the state
 * of stack views, popups and animations; waitSettled() alternates that check with drawn frames,
 * and saveScreenshot() goes through it before grabbing the picture.
 */
#include "qml_harness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <algorithm>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app/root_view.h"
#include "test_support.h"

#ifndef KELVORA_SHARED_CORE
// A statically linked QML plugin needs this reference, or the linker may leave it out.
Q_IMPORT_QML_PLUGIN(KelvoraPlugin)
#endif

namespace {

// Visits a parent before its children. A hidden or fully transparent item cuts off its whole
// subtree, as nothing below it can be seen. Without firstOnly the walk goes on below a match, so
// nested items of the same name are all listed.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out, bool firstOnly)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return;
    if (item->objectName() == name) {
        out.append(item);
        if (firstOnly)
            return;
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, name, out, firstOnly);
        if (firstOnly && !out.isEmpty())
            return;
    }
}

bool anyText(QQuickItem *item, const QString &text)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return false;
    // Any item with a text property counts, and the match is exact: "Save" does not find "Save
    // all".
    const QVariant t = item->property("text");
    if (t.isValid() && t.toString() == text)
        return true;
    for (QQuickItem *child : item->childItems()) {
        if (anyText(child, text))
            return true;
    }
    return false;
}

} // namespace

QmlHarness::QmlHarness(AppEnv env)
{
    m_scope = std::make_unique<RootScope>(std::move(env));
    // The style is fixed once per process, before the first engine.
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    m_engine = std::make_unique<QQmlApplicationEngine>();
}

QmlHarness::~QmlHarness()
{
    // The engine takes the root objects with it while the scope still exists; resetting the scope
    // first would leave live QML objects without it.
    m_engine.reset();
    settleAfterTeardown();
    m_scope.reset();
}

bool QmlHarness::loadRoot(QSize size)
{
    if (!loadRootView(*m_engine))
        return false;
    // Borrowed from the engine, which owns the root objects, so the pointer is good only as long
    // as m_engine.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (!m_window)
        return false;
    m_window->resize(size);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window);
}

QQuickItem *QmlHarness::find(const QString &objectName) const
{
    // The window's root item holds the pages and the overlay with the popups.
    QList<QQuickItem *> out;
    collect(m_window->contentItem(), objectName, out, true);
    return out.isEmpty() ? nullptr : out.constFirst();
}

QList<QQuickItem *> QmlHarness::findAll(const QString &objectName) const
{
    QList<QQuickItem *> out;
    collect(m_window->contentItem(), objectName, out, false);
    return out;
}

QString QmlHarness::textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

bool QmlHarness::showsText(const QString &text) const
{
    return anyText(m_window->contentItem(), text);
}

// Scrolls every enclosing Flickable so the item's centre is in its view, as
// a user scrolls before clicking; a page whose content grows late (a slow
// reply under load) would otherwise move the target below the window.
static void bringIntoView(QQuickItem *item)
{
    for (QQuickItem *outer = item->parentItem(); outer; outer = outer->parentItem()) {
        if (!outer->inherits("QQuickFlickable"))
            continue;
        auto *content = outer->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        // Measured anew for each Flickable, from the inside out, so an inner scroll already made
        // is included. Content coordinates compare directly with contentY.
        const qreal centreY = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
        const qreal top = outer->property("contentY").toReal();
        if (centreY >= top && centreY <= top + outer->height())
            continue;
        const qreal maxY = std::max<qreal>(0, outer->property("contentHeight").toReal() - outer->height());
        // Centres the item as far as the content allows: centre 900, view height 400 and content
        // height 1000 ask for 700 but stop at 600, which still shows it.
        outer->setProperty("contentY", std::clamp<qreal>(centreY - outer->height() / 2, 0, maxY));
    }
}

void QmlHarness::click(QQuickItem *item)
{
    QVERIFY2(item, "nothing to click");
    bringIntoView(item);
    // Taken after bringIntoView(), since scrolling moves the item within the scene.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QVERIFY2(QRectF(QPointF(0, 0), m_window->size()).contains(centre),
             qPrintable(QString("%1 lies outside the window").arg(item->objectName())));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void QmlHarness::typeInto(QQuickItem *item, const QString &text)
{
    QVERIFY2(item, "nothing to type into");
    // Keys go to the window, which passes them to the item with active focus.
    item->forceActiveFocus();
    for (const QChar ch : text)
        QTest::keyClick(m_window, ch.toLatin1());
}

void QmlHarness::pressKey(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(m_window, key, mods);
}

void QmlHarness::repeatKey(Qt::Key key)
{
    // The last argument marks the event as auto-repeat, as from a key held down; QTest::keyClick
    // sends only fresh presses, hence the events made by hand.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QGuiApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
    QGuiApplication::sendEvent(m_window, &release);
}

void QmlHarness::resize(QSize size)
{
    // Set up before the resize so that no frame is missed. update() requests one even when the
    // size is already right, and the wait needs both the size and a frame.
    QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
    m_window->resize(size);
    m_window->update();
    QVERIFY(QTest::qWaitFor([&] { return m_window->size() == size && !frames.isEmpty(); }, 10000));
}

// Every object of the scene: the window's own children, and each item's
// non-visual ones (popups, animations), which a component made elsewhere and
// placed in the window keeps out of the window's object tree.
static void gather(QQuickItem *item, QSet<QObject *> &out)
{
    out.insert(item);
    for (QObject *child : item->children()) {
        // Visual children are left to the childItems() loop below, which recurses into them.
        if (qobject_cast<QQuickItem *>(child))
            continue;
        out.insert(child);
        for (QObject *inner : child->findChildren<QObject *>())
            out.insert(inner);
    }
    for (QQuickItem *child : item->childItems())
        gather(child, out);
}

// What still moves in the window, or an empty string when nothing does.
static QString stillMoving(QQuickWindow *window)
{
    // The two walks overlap; the set keeps an object from being checked twice.
    QSet<QObject *> objects;
    for (QObject *o : window->findChildren<QObject *>())
        objects.insert(o);
    gather(window->contentItem(), objects);
    for (QObject *o : std::as_const(objects)) {
        const QString name = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                       : o->objectName();
        if (o->inherits("QQuickStackView") && o->property("busy").toBool())
            return name + QStringLiteral(" is busy");
        // A popup is visible from the start of its enter transition to the end of its exit, but
        // opened only between the two, so a difference means a transition is running.
        if (o->inherits("QQuickPopup") && o->property("visible").toBool() != o->property("opened").toBool())
            return name + QStringLiteral(" is opening or closing");
        // Endless animations (spinners, pulses) never end; one-shot ones do.
        if (o->inherits("QQuickAbstractAnimation") && o->property("running").toBool()
            && o->property("loops").toInt() == 1 && o->parent() && !o->parent()->inherits("QQuickAbstractAnimation"))
            return name + QStringLiteral(" runs");
    }
    return {};
}

bool QmlHarness::settled() const
{
    return stillMoving(m_window).isEmpty();
}

bool QmlHarness::waitSettled(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // One deadline covers all rounds. A settled window must still be settled after a further
    // frame, because polishing that frame can start new movement; if it does, the wait begins
    // again with the time left.
    while (QTest::qWaitFor([this] { return settled(); }, int(deadline.remainingTime()))) {
        // Positioners and layouts place items when the next frame is polished.
        QSignalSpy frame(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        if (!QTest::qWaitFor([&frame] { return !frame.isEmpty(); }, int(deadline.remainingTime())))
            break;
        if (settled())
            return true;
    }
    // The state is read again here, so the reason is empty when the window was still but the frame
    // never came.
    QWARN(qPrintable(QStringLiteral("the window never settled: ") + stillMoving(m_window)));
    return false;
}

QString QmlHarness::saveScreenshot(const QString &name)
{
    // A window that does not settle is still captured, after the warning.
    waitSettled();
    const QString path = QDir(testArtifactsDir()).filePath(name + QStringLiteral(".png"));
    m_window->grabWindow().save(path);
    return path;
}
