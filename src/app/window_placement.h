#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <optional>

class PreferencesStore;
class QQuickWindow;

// The main window where the user left it: its normal size and place, and
// whether it was maximised, kept in the preferences file and given back at
// the next start on a screen that still exists.
namespace window_placement {

struct Placement
{
    QRect normal;
    bool maximized = false;

    bool operator==(const Placement &) const = default;
};

std::optional<Placement> load(const PreferencesStore &store);
void save(PreferencesStore &store, const Placement &placement);

// `saved` moved and shrunk as little as needed to sit on one of the screens'
// available areas: on the screen it overlaps most, or centred on the first
// when it overlaps none (a screen since unplugged). Never below `minimum`.
QRect placed(const QRect &saved, const QList<QRect> &screens, QSize minimum);

// Shown (from the tray or minimised), raised and given the focus.
void bringToFront(QWindow *window);

} // namespace window_placement

// Gives `window` its saved placement (none the first time) and saves every
// change of it a moment after it settles, and when the window closes.
class WindowPlacementKeeper : public QObject
{
    Q_OBJECT
public:
    explicit WindowPlacementKeeper(QQuickWindow *window);

    // Restores, then keeps track; the preferences load first if need be.
    QCoro::Task<void> restoreAndKeep();

private:
    void noteGeometry();
    void saveNow();

    QPointer<QQuickWindow> m_window;
    PreferencesStore *m_store = nullptr;
    QRect m_normal;
    QTimer m_settle;
};
