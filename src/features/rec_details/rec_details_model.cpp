/*
 * Keeps a recommendation page in step with its kind and the hub's summary, and sends the control
 * the page shows. Changes land in m_inputs and go through rebuild and publish, which fill the two
 * row lists and then the view. applyAction is a coroutine: it raises the applying flag, waits for
 * sendControl and lowers the flag if the page still exists.
 */
#include "features/rec_details/rec_details_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/display_format.h"
#include "features/common/view_update.h"

#include <QPointer>

RecDetailsModel::RecDetailsModel(QObject *parent) : ScreenModel(parent)
{
    watchShownSummary(FeedKeep::KeepLast, m_inputs.shown, [this] { rebuild(); });
}

void RecDetailsModel::setKind(const QString &kind)
{
    if (kind == m_inputs.kind)
        return;
    m_inputs.kind = kind;
    emit kindChanged();
    rebuild();
}

void RecDetailsModel::rebuild()
{
    publish(rec_details::buildView(m_inputs, QDateTime::currentDateTime()));
}

void RecDetailsModel::publish(rec_details::RecDetailsView next)
{
    // The rows are copied out first because next is moved from below; listeners of viewChanged
    // then also find the new rows in place.
    m_controlRows.setRows(next.controlRows);
    m_telemetryRows.setRows(next.telemetryRows);
    updateIfChanged(m_view, std::move(next), this, &RecDetailsModel::viewChanged);
}

void RecDetailsModel::apply()
{
    applyAction();
}

void RecDetailsModel::applyFromKeyboard(bool autoRepeat)
{
    // A held key must not send the control again once the first request has finished.
    if (!autoRepeat)
        apply();
}

QCoro::Task<> RecDetailsModel::applyAction()
{
    // canApply is false while applying, so a second press during a request ends here.
    if (!m_view.canApply)
        co_return;
    // A copy, since the rebuild below and feed updates during the wait can replace m_view and its
    // control.
    const QJsonObject control = m_view.control;
    m_inputs.applying = true;
    rebuild();

    // Must be tested after the wait before a member is touched, as the page may be destroyed by
    // then.
    const PageGuard<RecDetailsModel> self(this);
    // The feed restarts even when the page closed during the request, so the
    // rest of the console sees what was applied.
    const QPointer<Scope> scope = this->scope();
    // Sends for the selected hub, which is the id this page shows.
    const QString failure = co_await sendControl(control);
    // An empty failure text means the control was sent.
    if (failure.isEmpty() && scope)
        scope->invalidate(dashboardSummaryProvider);
    if (!self)
        co_return;
    m_inputs.applying = false;
    rebuild();
    if (!failure.isEmpty()) {
        toastFailure(QStringLiteral("Control failed: "), failure);
        co_return;
    }
    emit applied();
}

void RecDetailsModel::back()
{
    navigateBack(QStringLiteral("/ai-recommendations"));
}
