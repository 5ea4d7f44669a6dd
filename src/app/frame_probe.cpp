/*
 * Lets a benchmark drive the window and time its frames: commands come in as lines on standard
 * input, and answers go out on standard error as lines starting with "probe". Nothing is installed
 * unless the KELVORA_PROBE environment variable is non-empty. Each frame is timed from the start
 * of synchronising to the buffer swap, but the times are kept only while a "switch" command is
 * running; its timer then walks through the shell's sections and ends with one line of statistics.
 */
#include "app/frame_probe.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"
#include "core/state/scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

enum class Shown { Any, Only };

// The first item of that name under `item`; with Shown::Only, the first one
// shown (a page leaving the stack may still hold one of the same name).
QQuickItem *findItem(QQuickItem *item, const QString &name, Shown shown = Shown::Any)
{
    // An item under a hidden parent is itself not visible, so cutting the whole branch here misses
    // nothing that is shown.
    if (!item || (shown == Shown::Only && !item->isVisible()))
        return nullptr;
    // The item is tested before its children, so of two nested items with the same name the outer
    // one wins.
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name, shown))
            return found;
    return nullptr;
}

bool probeAsked()
{
    return !qEnvironmentVariableIsEmpty("KELVORA_PROBE");
}

void say(const QByteArray &line)
{
    std::fprintf(stderr, "probe %s\n", line.constData());
    // Flushed line by line so that whoever waits on the other end sees each answer as it happens.
    std::fflush(stderr);
}

const QStringList &shellSections()
{
    static const QStringList sections{QStringLiteral("/home"), QStringLiteral("/devices"), QStringLiteral("/control"),
                                      QStringLiteral("/rewards"), QStringLiteral("/settings")};
    return sections;
}

class FrameProbe : public QObject
{
public:
    FrameProbe(QQuickWindow *window, QObject *parent) : QObject(parent), m_window(window)
    {
        // A direct connection starts the clock at the moment of the signal; a queued one would add
        // the wait in the event loop to the measured time.
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { m_frame.start(); },
                Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, &FrameProbe::onFrame, Qt::DirectConnection);
#ifdef Q_OS_UNIX
        // Commands are a Unix-only convenience of the benchmark; frames are reported everywhere.
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, &FrameProbe::readCommand);
#endif
        // Each section stays up for about this long, and the frames drawn meanwhile count towards
        // the run.
        m_switchTimer.setInterval(120);
        connect(&m_switchTimer, &QTimer::timeout, this, &FrameProbe::nextSwitch);
    }

private:
    void onFrame()
    {
        const qint64 renderNs = m_frame.isValid() ? m_frame.nsecsElapsed() : 0;
        ++m_frames;
        if (m_frames == 1)
            say("first-frame");
        if (!m_liveHome) {
            // The first headline figure leaves its "—" once the summary is shown.
            QQuickItem *figure = findItem(m_window->contentItem(), QStringLiteral("metricValue_0"));
            const QString text = figure ? figure->property("text").toString() : QString();
            if (!text.isEmpty() && !text.contains(QChar(0x2014))) {
                m_liveHome = true;
                say("live-home");
            }
        }
        if (m_recordFrames)
            m_renderNs.append(renderNs);
    }

#ifdef Q_OS_UNIX
    void readCommand()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero means the input was closed. A closed input stays readable, so the notifier would
        // fire without end if it were left enabled.
        if (n <= 0) {
            m_input->setEnabled(false);
            return;
        }
        // A read may stop in the middle of a line, so the rest is kept for the next one:
        // "frames\ngo /ho" runs "frames" and holds "go /ho" until its newline arrives.
        m_pending += QByteArray(buffer, int(n));
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            run(line);
        }
    }
#endif

    // Runs one trimmed command. Commands with an argument are matched with their trailing space,
    // so a bare "go" matches nothing. Unknown lines and "quit" get no answer, and "switch" is
    // answered only when its run is over, by reportSwitches.
    void run(const QByteArray &line)
    {
        if (line.startsWith("go ")) {
            rootAppRouter()->go(QString::fromUtf8(line.mid(3)));
            say("went");
        } else if (line.startsWith("switch ")) {
            // Text that is not a number gives 0, and the first tick then reports an empty run. A
            // new "switch" during a run starts over, dropping the times recorded so far.
            m_switchesLeft = line.mid(7).toInt();
            m_switchCount = m_switchesLeft;
            m_renderNs.clear();
            m_recordFrames = true;
            m_switchTimer.start();
        } else if (line == "retry") {
            // What Retry or F5 on a feed's error does; a feed still running is
            // left alone, so a retry never puts a second request in flight.
            int restarted = 0;
            if (Scope *scope = Scope::root()) {
                if (scope->read(dashboardSummaryProvider).status() == SummaryFeedValue::Status::Error) {
                    scope->invalidate(dashboardSummaryProvider);
                    ++restarted;
                }
                if (scope->read(rwaSummaryProvider).status() == RwaFeedValue::Status::Error) {
                    scope->invalidate(rwaSummaryProvider);
                    ++restarted;
                }
            }
            say("retried " + QByteArray::number(restarted));
        } else if (line == "frames") {
            say("frames " + QByteArray::number(m_frames));
        } else if (line.startsWith("click ")) {
            const QByteArray name = line.mid(6);
            say((click(name) ? "clicked " : "missing ") + name);
        } else if (line.startsWith("type ")) {
            const QByteArray rest = line.mid(5);
            // Only the first space separates, so the text may hold spaces: "type note a b" types
            // "a b" into the item named note. With no text the field only takes the focus.
            const qsizetype space = rest.indexOf(' ');
            const QByteArray name = space < 0 ? rest : rest.left(space);
            QQuickItem *field = shownItem(name);
            if (field)
                type(field, space < 0 ? QString() : QString::fromUtf8(rest.mid(space + 1)));
            say((field ? "typed " : "missing ") + name);
        } else if (line.startsWith("key ")) {
            say((press(line.mid(4)) ? "keyed " : "unknown-key ") + line.mid(4));
        } else if (line.startsWith("text ")) {
            const QByteArray name = line.mid(5);
            QQuickItem *item = shownItem(name);
            say(item ? "text " + name + ' ' + item->property("text").toString().toUtf8() : "missing " + name);
        } else if (line.startsWith("where ")) {
            const QByteArray name = line.mid(6);
            QQuickItem *item = shownItem(name);
            // Scene coordinates are relative to the window's content, so the box matches where the
            // item appears after any scrolling.
            const QRectF box = item ? item->mapRectToScene(item->boundingRect()) : QRectF();
            say(item ? "at " + name + ' ' + QByteArray::number(box.x()) + ' ' + QByteArray::number(box.y()) + ' '
                           + QByteArray::number(box.width()) + ' ' + QByteArray::number(box.height())
                     : "missing " + name);
        } else if (line.startsWith("size ")) {
            const QList<QByteArray> parts = line.mid(5).split(' ');
            if (parts.size() == 2)
                m_window->resize(parts.at(0).toInt(), parts.at(1).toInt());
            say("sized");
        } else if (line.startsWith("shot ")) {
            // The image format follows from the suffix of the given path.
            say(m_window->grabWindow().save(QString::fromUtf8(line.mid(5))) ? "shot" : "shot-failed");
        } else if (line == "animations") {
            say("animations " + runningAnimations().join(' ').toUtf8());
        } else if (line == "popups") {
            say("popups " + QByteArray::number(openPopups()));
        } else if (line == "quit") {
            QCoreApplication::quit();
        }
    }

    QQuickItem *shownItem(const QByteArray &name) const
    {
        return findItem(m_window->contentItem(), QString::fromUtf8(name), Shown::Only);
    }

    // A real press and release at the item's centre, as a user's click,
    // after scrolling the page that holds it so the centre is in view.
    bool click(const QByteArray &name)
    {
        QQuickItem *item = shownItem(name);
        if (!item)
            return false;
        // Goes through all the ancestors, as one scrolling area may lie inside another; the
        // innermost is moved first.
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable"))
                continue;
            auto *content = up->property("contentItem").value<QQuickItem *>();
            // Measured within the content, so the result does not depend on how far it is scrolled
            // now. With a view 600 high and content of 2000, a centre at 900 scrolls to 900 - 300
            // = 600; one at 100 would give -200 and is held at 0, and one at 1900 would give 1600
            // and is held at 1400.
            const qreal y = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
            const qreal most = qMax<qreal>(0, up->property("contentHeight").toReal() - up->height());
            up->setProperty("contentY", qBound<qreal>(0, y - up->height() / 2, most));
        }
        // Taken after the scrolling above, which moves the item in the scene.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The second button argument is the set still held down, which is empty once the
            // button is released.
            QMouseEvent event(type, at, m_window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // Sent, not posted: the handlers have run by the time "clicked" is reported.
            QCoreApplication::sendEvent(m_window, &event);
        }
        return true;
    }

    // Key by key into the focused field, so the page hears an edit as from a user.
    void type(QQuickItem *field, const QString &text)
    {
        // Key events sent to the window go to the item with active focus, so the focus has to move
        // first.
        field->forceActiveFocus(Qt::OtherFocusReason);
        for (const QChar c : text) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                // The key code stays 0 because a text field inserts the event's text, not its
                // code.
                QKeyEvent event(type, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(m_window, &event);
            }
        }
    }

    bool press(const QByteArray &keyName)
    {
        static const QHash<QByteArray, int> keys{{"Escape", Qt::Key_Escape}, {"Return", Qt::Key_Return},
                                                {"Tab", Qt::Key_Tab}, {"F5", Qt::Key_F5}};
        // No key in the table has the code 0, so it can stand for an unknown name. A known key
        // goes to whatever has the focus.
        const int key = keys.value(keyName, 0);
        if (!key)
            return false;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &event);
        }
        return true;
    }

    // Animations running now, as "Type@item": what keeps the animation
    // timer going on an idle page, whether or not it draws.
    QStringList runningAnimations() const
    {
        QStringList out;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            // Animations are not visual items, so they are found among an item's QObject children,
            // while the walk itself follows the visual tree. The classes are matched by name
            // because their headers are private to Qt.
            for (QObject *object : item->children()) {
                if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
                    out.append(QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('@')
                               + item->objectName());
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(m_window->contentItem());
        return out;
    }

    // Popups (dialogs, sheets, menus, Qt's own file dialog) now open.
    int openPopups() const
    {
        int open = 0;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                // Open popups are shown as direct children of the window's overlay. Its other
                // children, such as the dimming behind a dialog, are not popup items and add 0.
                // Below an overlay the walk stops, so nothing inside a popup is counted.
                if (item->inherits("QQuickOverlay"))
                    open += child->isVisible() && child->inherits("QQuickPopupItem");
                else
                    visit(child);
            }
        };
        visit(m_window->contentItem());
        return open;
    }

    void nextSwitch()
    {
        // Tested before counting down, so the last section also gets its full interval of frames
        // before the report.
        if (m_switchesLeft <= 0) {
            m_switchTimer.stop();
            m_recordFrames = false;
            reportSwitches();
            return;
        }
        --m_switchesLeft;
        const QStringList &sections = shellSections();
        // The index starts at 1, so a run begun on the first section changes page at once. With a
        // count of 3 the ticks go to sections 1, 2 and 3 and the fourth tick reports; a fifth
        // switch would wrap round to 0.
        rootAppRouter()->go(sections.at((m_switchCount - m_switchesLeft) % sections.size()));
    }

    void reportSwitches()
    {
        QList<qint64> sorted = m_renderNs;
        std::sort(sorted.begin(), sorted.end());
        const auto ms = [](qint64 ns) { return QByteArray::number(double(ns) / 1e6, 'f', 2); };
        // The first tenth warms caches and compiles the pages' QML; the rest is steady state.
        QList<qint64> steady = m_renderNs.mid(m_renderNs.size() / 10);
        // Sorted only after the cut: the times were in drawing order until here, so the dropped
        // tenth is the earliest frames and not the fastest.
        std::sort(steady.begin(), steady.end());
        // With 200 recorded frames 20 are dropped and 180 remain: p50 is at index 90, p99 at 180 *
        // 99 / 100 = 178 and the worst at 179. A run without frames reports zeros.
        const qint64 p50 = steady.isEmpty() ? 0 : steady.at(steady.size() / 2);
        const qint64 p99
            = steady.isEmpty() ? 0 : steady.at(std::min<qsizetype>(steady.size() - 1, steady.size() * 99 / 100));
        const qint64 worst = steady.isEmpty() ? 0 : steady.last();
        qsizetype over = 0;
        // The limit is in nanoseconds, the 16.7 ms named in the label; a frame of exactly that
        // length is not counted.
        for (qint64 ns : steady)
            over += ns > 16'700'000;
        say("switched " + QByteArray::number(m_switchCount) + " frames " + QByteArray::number(steady.size()) + " p50 "
            + ms(p50) + " p99 " + ms(p99) + " max " + ms(worst) + " over16.7 " + QByteArray::number(over));
    }

    // Not owned: the window is this object's parent and deletes it.
    QQuickWindow *m_window;
    QSocketNotifier *m_input = nullptr;
    // Input after the last newline, not yet a whole command.
    QByteArray m_pending;
    QElapsedTimer m_frame;
    QTimer m_switchTimer;
    QList<qint64> m_renderNs;
    qint64 m_frames = 0;
    int m_switchesLeft = 0;
    // The requested total, kept because m_switchesLeft runs down to 0; the section index and the
    // report both need it.
    int m_switchCount = 0;
    bool m_recordFrames = false;
    bool m_liveHome = false;
};

} // namespace

// Lets other code put its own events in the same stream; without the environment variable it does
// nothing.
void noteToProbe(const QByteArray &event)
{
    if (probeAsked())
        say(event);
}

// Call it after the engine has loaded its document, since before that there is no root object and
// nothing is installed. Only the first root object is considered, and only if it is a window.
void installFrameProbeIfAsked(QQmlApplicationEngine &engine)
{
    if (!probeAsked() || engine.rootObjects().isEmpty())
        return;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()))
        new FrameProbe(window, window);
}
