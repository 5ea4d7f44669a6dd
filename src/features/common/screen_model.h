#pragma once

#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "app/providers/rwa_providers.h"
#include "core/state/cell_watcher.h"
#include "features/common/load_state.h"
#include "features/common/shown_summary.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace screen_detail {
// The nearest Qt Quick item among the model's parents: its page; null when
// the model stands alone.
QObject *pageItemOf(const QObject *model);
bool inWindow(const QObject *item);
} // namespace screen_detail

// A model's hold on itself across an await: false once the model is gone or
// its page has left the window. A page that leaves is deleted only when the
// event loop next gets round to it; on a slow machine a timer or an answer
// can come first, and must find the page gone.
template<class M>
class PageGuard
{
public:
    explicit PageGuard(M *model)
        : m_model(model), m_page(screen_detail::pageItemOf(model)), m_onPage(screen_detail::inWindow(m_page))
    {
    }
    explicit operator bool() const { return m_model && (!m_onPage || screen_detail::inWindow(m_page)); }
    M *operator->() const { return m_model.data(); }

private:
    QPointer<M> m_model;
    QPointer<QObject> m_page;
    bool m_onPage; // shown in a window when the work began
};

// Base of the screens' view models: the selected hub's feeds read one way,
// and the way back.
class ScreenModel : public CellWatcher
{
    Q_OBJECT
public:
    explicit ScreenModel(QObject *parent = nullptr);

protected:
    // Calls onChange at once and after every change of the summary feed or of
    // the selected hub, with the summary to show and the feed's value (for
    // its state and error). A screen that also watches the selected hub
    // itself does so after this, so it never pairs the new hub with the
    // summary before.
    void watchHubSummary(FeedKeep keep,
                         std::function<void(std::optional<DeviceSummary>, const SummaryFeedValue &)> onChange);
    // The same, stored in `shown` (a member) before `changed` is called.
    void watchShownSummary(FeedKeep keep, ShownSummary &shown, std::function<void()> changed);
    // The same for the oracle feed.
    void watchHubOracle(FeedKeep keep,
                        std::function<void(std::optional<RwaSummary>, const RwaFeedValue &)> onChange);

    // A toast over the page; shown even when asked for by a page that is
    // closing.
    void toast(const QString &text) const;
    // A failed action's toast: `prefix` ("Control failed: ") and the user's
    // words for the failure; its technical text goes to the log.
    void toastFailure(const QString &prefix, const QString &technicalText) const;

    // Sends a control command for the selected hub. The failure as the
    // page shows it (cut to a readable length), empty on success. Touches no
    // member after the request: the page may be gone by then.
    QCoro::Task<QString> sendControl(QJsonObject request);

    // Puts `text` on the clipboard and says so; empty text does nothing.
    void copyToClipboard(const QString &text) const;

    // Back where the user came from, or to `fallback` when the page is the
    // first one (opened by go()).
    void navigateBack(const QString &fallback);

private:
    template<class T>
    void watchHubFeed(const PollingProvider<std::optional<T>> &feed,
                      const SettableProvider<std::optional<QString>> &valueHub, FeedKeep keep,
                      std::function<void(std::optional<T>, const AsyncValue<std::optional<T>> &, const QString &hubId)>
                          onChange);
};
