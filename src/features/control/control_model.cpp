/*
 * Runs the control screen: it follows the hub's summaries, holds the user's choices and sends one
 * request at a time. Feed updates, user input and the command timer all end in rebuild, which
 * first settles a pending command and then publishes a view. Both requests go through send, which
 * marks the page busy, awaits the answer and starts tracking on success. A tracked command ends
 * when a later summary reflects it or when the timer runs out.
 */
#include "features/control/control_model.h"

#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/hub_feed.h"
#include "core/network/access_refused.h"
#include "core/state/async_value.h"
#include "features/common/view_update.h"

#include <QPointer>

#include <algorithm>

ControlModel::ControlModel(QObject *parent) : ScreenModel(parent)
{
    // Must be single shot: settleCommand reads an inactive timer as "time is up", and a repeating
    // one would still be active when it fires.
    m_commandTimeout.setSingleShot(true);
    connect(&m_commandTimeout, &QTimer::timeout, this, &ControlModel::rebuild);

    watchHubSummary(FeedKeep::NoneWhileLoading, [this](std::optional<DeviceSummary> summary,
                                                       const SummaryFeedValue &feed) {
        m_inputs.summary = std::move(summary);
        m_inputs.connectionLost = feed.hasError() && !accessRefused(feed.error());
        // Counts deliveries of the feed, including those without a summary; settleCommand uses it
        // to tell later ones from those seen before the answer.
        ++m_summarySerial;
        rebuild();
    });
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        const QString hub = id.value_or(QString()).trimmed();
        if (hub != m_hub) {
            // A choice made for one hub says nothing about another.
            m_inputs.userAuto.reset();
            m_inputs.command = control::Command::None;
            m_commandTimeout.stop();
        }
        m_hub = hub;
        m_inputs.selectedId = id.value_or(QString());
        rebuild();
    });
}

void ControlModel::rebuild()
{
    // Comes before the view is built, so the new command state shows in this same rebuild.
    settleCommand();
    // Ages are taken against the clock of this rebuild; they do not tick between rebuilds.
    publish(control::buildView(m_inputs, QDateTime::currentDateTime()));
}

void ControlModel::publish(control::ControlView next)
{
    updateIfChanged(m_view, std::move(next), this, &ControlModel::viewChanged);
}

void ControlModel::settleCommand()
{
    using control::Command;
    if (m_inputs.command != Command::Pending)
        return;
    // If the answer came at serial 7, the summary already held does not count; the next delivery,
    // 8, is the first that can confirm.
    const bool newer = m_summarySerial > m_sentSerial;
    if (newer && m_inputs.summary && control::reflects(*m_inputs.summary, m_sent)) {
        m_inputs.command = Command::Applied;
        m_commandTimeout.stop();
    } else if (!m_commandTimeout.isActive()) {
        // Reached from the timer's own rebuild, or from another one after the timer has stopped.
        m_inputs.command = Command::NotApplied;
    } else {
        return;
    }
    // Told outside the window too (a notification while it is hidden).
    if (QPointer<Scope> cells = scope()) {
        // The serial grows by one from the last outcome, so two equal results in a row are still
        // different values. The command has already left Pending, so a nested rebuild would not
        // report it twice.
        const std::optional<CommandOutcome> last = cells->read(commandOutcomeProvider);
        cells->set(commandOutcomeProvider, CommandOutcome{m_hub, m_inputs.command == Command::Applied,
                                                          last ? last->serial + 1 : 1});
    }
}

void ControlModel::trackCommand(const QJsonObject &sent)
{
    m_sent = sent;
    // Taken after the answer, so summaries that came in during the request are not accepted as
    // proof.
    m_sentSerial = m_summarySerial;
    m_inputs.command = control::Command::Pending;
    const auto pause = read(feedPausesProvider).summaryPause;
    // Waits two pauses of the summary feed, so a pause of 10 s gives 20 s. Starting again replaces
    // a wait still running.
    m_commandTimeout.start(2 * pause);
}

void ControlModel::setAuto(bool on)
{
    submitAuto(on);
}

QCoro::Task<> ControlModel::submitAuto(bool on)
{
    // A refused toggle needs no redraw: the switch goes back to the view's mode by itself.
    if (m_inputs.busy || on == m_view.autoOn || !hubChosen())
        co_return;
    // May be empty, in which case a failure returns the switch to following the hub.
    const std::optional<bool> before = m_inputs.userAuto;
    // Set before send, whose first rebuild then shows the new position while the request runs.
    m_inputs.userAuto = on;
    const QJsonObject request = control::autoRequest(on, QDateTime::currentDateTime());
    const std::optional<QString> failure = co_await send(request);
    // The page is gone, so no member may be used from here on.
    if (!failure)
        co_return;
    if (failure->isEmpty()) {
        rebuild();
        emit thumbsUp(on ? QStringLiteral("Auto started") : QStringLiteral("Auto stopped"));
    } else {
        // The hub is still in the mode it was in.
        m_inputs.userAuto = before;
        rebuild();
        toastFailure(QStringLiteral("Auto update failed: "), *failure);
    }
}

void ControlModel::choosePlan(int index)
{
    // An index out of range is dropped here, since planAt would turn it into Sell.
    if (!m_view.tabsEnabled || index < 0 || index >= control::kPlanCount)
        return;
    m_inputs.plan = control::planAt(index);
    rebuild();
}

void ControlModel::movePower(double value)
{
    if (!m_view.sliderEnabled)
        return;
    m_inputs.powerFrac = std::clamp(value, 0.0, 1.0);
    rebuild();
}

void ControlModel::nudgePower(double delta)
{
    // Starts from the shown value and leaves the limits to movePower: 0.95 plus 0.1 ends at 1.0.
    movePower(m_view.sliderValue + delta);
}

void ControlModel::confirm()
{
    submitManualConfirm();
}

QCoro::Task<> ControlModel::submitManualConfirm()
{
    if (m_inputs.busy || !m_view.confirmEnabled || !hubChosen())
        co_return;
    // Plan and power are fixed in the request before the wait.
    const QJsonObject request =
        control::manualRequest(m_inputs.plan, m_inputs.powerFrac, QDateTime::currentDateTime());
    const std::optional<QString> failure = co_await send(request);
    if (!failure)
        co_return;
    rebuild();
    if (failure->isEmpty())
        emit thumbsUp(QStringLiteral("Queued"));
    else
        toastFailure(QStringLiteral("Control failed: "), *failure);
}

bool ControlModel::hubChosen() const
{
    if (m_hub.isEmpty())
        toast(QStringLiteral("No device selected"));
    return !m_hub.isEmpty();
}

QCoro::Task<std::optional<QString>> ControlModel::send(QJsonObject request)
{
    const PageGuard<ControlModel> self(this);
    m_inputs.busy = true;
    // Drops the previous command's result, so that it is not shown beside the new request.
    m_inputs.command = control::Command::None;
    rebuild();
    const QString failure = co_await sendControl(request);
    if (!self)
        co_return std::nullopt;
    // No rebuild follows here: the caller does it, so submitAuto can restore the old mode first
    // and publish both changes at once.
    m_inputs.busy = false;
    if (failure.isEmpty())
        trackCommand(request);
    co_return failure;
}
