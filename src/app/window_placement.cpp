/*
 * Carries a window's normal rectangle and maximised flag between runs through five preference
 * keys. restoreAndKeep() waits for the store, fits the saved rectangle to the present screens and
 * only then connects the change signals. From there a change restarts one timer, and its expiry,
 * or the window being hidden, leads to saveNow(), which writes only when the stored placement
 * differs. m_normal holds the last geometry seen in the plain window state, so a maximised window
 * still saves the size to return to.
 */
#include "app/window_placement.h"

#include "core/storage/preferences_store.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace {

const QString kX = QStringLiteral("kv_desktop_window_x");
const QString kY = QStringLiteral("kv_desktop_window_y");
const QString kWidth = QStringLiteral("kv_desktop_window_width");
const QString kHeight = QStringLiteral("kv_desktop_window_height");
const QString kMaximized = QStringLiteral("kv_desktop_window_maximized");

constexpr int kSettleMs = 400;

// The shared area in pixels, or 0 when the rectangles are apart, as their intersection is then not
// valid.
int overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isValid() ? common.width() * common.height() : 0;
}

} // namespace

namespace window_placement {

std::optional<Placement> load(const PreferencesStore &store)
{
    try {
        const auto x = store.getInt(kX), y = store.getInt(kY);
        const auto width = store.getInt(kWidth), height = store.getInt(kHeight);
        // All four numbers or nothing: a partly stored or empty rectangle counts as no saved
        // placement, while a missing maximised flag reads as false.
        if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
            return std::nullopt;
        return Placement{QRect(*x, *y, *width, *height), store.getBool(kMaximized).value_or(false)};
    } catch (...) {
        // A value of another type (edited by hand): start where the system says.
        return std::nullopt;
    }
}

void save(PreferencesStore &store, const Placement &placement)
{
    // The file is written once for the five, at the next turn of the loop.
    (void)store.setInt(kX, placement.normal.x());
    (void)store.setInt(kY, placement.normal.y());
    (void)store.setInt(kWidth, placement.normal.width());
    (void)store.setInt(kHeight, placement.normal.height());
    (void)store.setBool(kMaximized, placement.maximized);
}

QRect placed(const QRect &saved, const QList<QRect> &screens, QSize minimum)
{
    if (screens.isEmpty())
        return saved;
    const QRect *best = &screens.first();
    // Strictly greater, so the earlier screen wins a tie, and the first one stays when none
    // overlaps.
    for (const QRect &screen : screens)
        if (overlap(saved, screen) > overlap(saved, *best))
            best = &screen;
    const QRect &area = *best;
    // The minimum is applied last and wins over the screen: on a screen 1280 wide a saved 1500
    // becomes 1280, but a minimum of 1400 makes it 1400.
    QSize size = saved.size().boundedTo(area.size()).expandedTo(minimum);
    QRect out(saved.topLeft(), size);
    if (overlap(saved, area) == 0)
        out.moveCenter(area.center());
    // Slide it in from whichever edge it crosses.
    if (out.right() > area.right())
        out.moveRight(area.right());
    if (out.bottom() > area.bottom())
        out.moveBottom(area.bottom());
    // Left and top come after right and bottom, so a window larger than the area keeps its
    // top-left corner visible. On x 0 to 1279, one 1400 wide at 0 first moves to -120, then back
    // to 0.
    if (out.left() < area.left())
        out.moveLeft(area.left());
    if (out.top() < area.top())
        out.moveTop(area.top());
    return out;
}

void bringToFront(QWindow *window)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace window_placement

WindowPlacementKeeper::WindowPlacementKeeper(QQuickWindow *window) : QObject(window), m_window(window)
{
    m_settle.setSingleShot(true);
    // Starting a running timer begins its interval again, so a whole drag ends in one save.
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &WindowPlacementKeeper::saveNow);
}

QCoro::Task<void> WindowPlacementKeeper::restoreAndKeep()
{
    // The window, and this keeper as its child, may be destroyed during the wait, so `self` is
    // tested before any member is touched.
    QPointer<WindowPlacementKeeper> self(this);
    PreferencesStore *store = nullptr;
    try {
        store = co_await PreferencesStore::instance();
    } catch (...) {
        co_return; // no preferences file: the window keeps the system's place
    }
    if (!self || !m_window || !store)
        co_return;
    m_store = store;
    if (const auto saved = window_placement::load(*store)) {
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        m_window->setGeometry(window_placement::placed(saved->normal, screens, m_window->minimumSize()));
        if (saved->maximized)
            m_window->setWindowStates(Qt::WindowMaximized);
    }
    m_normal = m_window->geometry();
    connect(m_window, &QWindow::xChanged, this, &WindowPlacementKeeper::noteGeometry);
    connect(m_window, &QWindow::yChanged, this, &WindowPlacementKeeper::noteGeometry);
    connect(m_window, &QWindow::widthChanged, this, &WindowPlacementKeeper::noteGeometry);
    connect(m_window, &QWindow::heightChanged, this, &WindowPlacementKeeper::noteGeometry);
    connect(m_window, &QWindow::windowStateChanged, this, [this] { m_settle.start(); });
    // Closing ends the run: save at once, before the preferences are flushed.
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            saveNow();
    });
}

void WindowPlacementKeeper::noteGeometry()
{
    // A maximised or full-screen window's size is not the one to come back to.
    if (m_window && m_window->windowStates() == Qt::WindowNoState)
        m_normal = m_window->geometry();
    m_settle.start();
}

void WindowPlacementKeeper::saveNow()
{
    // This save covers a pending timed one.
    m_settle.stop();
    if (!m_window || !m_store)
        return;
    if (m_window->windowStates() == Qt::WindowNoState)
        m_normal = m_window->geometry();
    if (!m_normal.isValid())
        return;
    const bool maximized = m_window->windowStates().testFlag(Qt::WindowMaximized);
    const window_placement::Placement next{m_normal, maximized};
    // An empty optional differs from any placement, so the first save goes through.
    if (window_placement::load(*m_store) != next)
        window_placement::save(*m_store, next);
}
