/*
 * Gives the screens' view models their common plumbing: hub feeds, control commands, toasts,
 * navigation and the clipboard. The three feed watchers are thin wrappers over watchHubFeed, which
 * joins the selected hub, the hub a value belongs to and the feed itself into one callback.
 * Failures leave sendControl as text, and toastFailure words such text for the user.
 */
#include "features/common/screen_model.h"

#include "core/logging/log_categories.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include "features/common/error_text.h"
#include "core/network/access_refused.h"

#include <QDebug>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/toast_center.h"
#include "features/common/display_format.h"

#include <memory>

ScreenModel::ScreenModel(QObject *parent) : CellWatcher(parent) { }

QObject *screen_detail::pageItemOf(const QObject *model)
{
    // The walk starts at the parent, so the model itself is never the answer, and a null model
    // gives null.
    for (QObject *up = model ? model->parent() : nullptr; up; up = up->parent()) {
        if (qobject_cast<QQuickItem *>(up))
            return up;
    }
    return nullptr;
}

bool screen_detail::inWindow(const QObject *item)
{
    const auto *quick = qobject_cast<const QQuickItem *>(item);
    return quick && quick->window();
}

template<class T>
void ScreenModel::watchHubFeed(const PollingProvider<std::optional<T>> &feed,
                               const SettableProvider<std::optional<QString>> &valueHub, FeedKeep keep,
                               std::function<void(std::optional<T>, const AsyncValue<std::optional<T>> &,
                                                  const QString &hubId)>
                                   onChange)
{
    // The latest value of each of the three watched sources. A change of one reruns the callback
    // with the last known values of the other two.
    struct Seen
    {
        AsyncValue<std::optional<T>> feed;
        std::optional<QString> valueHub;
        std::optional<QString> selected;
        bool started = false;
    };
    // Shared by the three watchers' callbacks, which outlive this call; each holds a copy of the
    // pointer, so the state lasts as long as they do.
    const auto seen = std::make_shared<Seen>();
    const auto tell = [seen, keep, onChange] {
        // Until the feed's first value arrives, the two hub watchers only store what they receive.
        // Afterwards a change in any of the three reaches onChange.
        if (seen->started)
            onChange(shownHubValue(seen->feed, seen->valueHub, seen->selected, keep), seen->feed,
                     seen->selected.value_or(QString()).trimmed());
    };
    watch(selectedDeviceIdProvider, [seen, tell](const std::optional<QString> &id) {
        seen->selected = id;
        tell();
    });
    watch(valueHub, [seen, tell](const std::optional<QString> &hub) {
        seen->valueHub = hub;
        tell();
    });
    // Watched last, so the first call comes once, with everything known.
    watch(feed, [seen, tell](const AsyncValue<std::optional<T>> &value) {
        seen->feed = value;
        seen->started = true;
        tell();
    });
}

void ScreenModel::watchHubSummary(FeedKeep keep,
                                  std::function<void(std::optional<DeviceSummary>, const SummaryFeedValue &)> onChange)
{
    watchHubFeed<DeviceSummary>(
        dashboardSummaryProvider, dashboardSummaryHubProvider, keep,
        [onChange](std::optional<DeviceSummary> summary, const SummaryFeedValue &value, const QString &) {
            onChange(std::move(summary), value);
        });
}

void ScreenModel::watchShownSummary(FeedKeep keep, ShownSummary &shown, std::function<void()> changed)
{
    // `shown` is captured by reference and written on every later change, so it must live as long
    // as the watch; a member of the model does.
    watchHubFeed<DeviceSummary>(
        dashboardSummaryProvider, dashboardSummaryHubProvider, keep,
        [&shown, changed](std::optional<DeviceSummary> summary, const SummaryFeedValue &value, const QString &hubId) {
            // All fields are set before `changed` runs, so the callback sees page, summary, error
            // and hub from the same update.
            shown.page = LoadState::of(value);
            shown.summary = std::move(summary);
            shown.errorText = value.errorText();
            // hasError is tested first, so error() is read only when the feed holds one.
            shown.refused = value.hasError() && accessRefused(value.error());
            shown.hubId = hubId;
            changed();
        });
}

void ScreenModel::watchHubOracle(FeedKeep keep,
                                 std::function<void(std::optional<RwaSummary>, const RwaFeedValue &)> onChange)
{
    watchHubFeed<RwaSummary>(rwaSummaryProvider, rwaSummaryHubProvider, keep,
                             [onChange](std::optional<RwaSummary> oracle, const RwaFeedValue &value, const QString &) {
                                 onChange(std::move(oracle), value);
                             });
}

QCoro::Task<QString> ScreenModel::sendControl(QJsonObject request)
{
    try {
        co_await controller(controlSubmitProvider)->submitControl(std::move(request));
    } catch (...) {
        // Catches every exception type, so a failed command comes back as text and the awaiting
        // caller needs no handler of its own.
        const QString failure = describeException(std::current_exception());
        // An empty result means success to the caller, so a failure without a description must
        // still yield some text.
        co_return display::shownText(failure.isEmpty() ? QStringLiteral("unknown error") : failure);
    }
    co_return QString();
}

void ScreenModel::toast(const QString &text) const
{
    // Without a scope there is nowhere to read the toast center from, and the toast is dropped.
    if (const QPointer<Scope> cells = scope())
        cells->read(toastCenterProvider)->show(text);
}

void ScreenModel::toastFailure(const QString &prefix, const QString &technicalText) const
{
    // Log and toast start with the same prefix but differ after it: for "Control failed: " and a
    // text with "status code 503", the log keeps the code while the user reads "Control failed:
    // The service could not do this right now. Try again shortly."
    qCWarning(lcUi).noquote() << prefix + technicalText;
    toast(prefix + failureWords(technicalText));
}

void ScreenModel::navigateBack(const QString &fallback)
{
    // The local shared pointer keeps the router alive until pop or go returns.
    const std::shared_ptr<AppRouter> router = read(appRouterProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(fallback);
}

void ScreenModel::copyToClipboard(const QString &text) const
{
    // Returning here leaves the clipboard's present content alone and shows no "Copied" toast.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    toast(QStringLiteral("Copied"));
}
