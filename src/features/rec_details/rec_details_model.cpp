#include "features/rec_details/rec_details_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/toast_center.h"
#include "features/common/display_format.h"
#include "features/common/view_update.h"

#include <QPointer>

RecDetailsModel::RecDetailsModel(QObject *parent) : CellWatcher(parent)
{
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        m_selectedDeviceId = id.value_or(QString());
        rebuild();
    });
    watch(dashboardSummaryProvider, [this](const SummaryFeedValue &value) {
        m_page = LoadState::of(value);
        m_summary = summaryOrNull(value);
        m_errorText = value.errorText();
        rebuild();
    });
}

void RecDetailsModel::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    rebuild();
}

void RecDetailsModel::rebuild()
{
    rec_details::RecDetailsView next =
        rec_details::buildView(rec_details::kindNamed(m_kind), m_page, m_selectedDeviceId,
                               m_summary ? &*m_summary : nullptr, m_errorText, m_applying);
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
    if (!autoRepeat)
        apply();
}

QCoro::Task<> RecDetailsModel::applyAction()
{
    if (!m_view.canApply)
        co_return;
    const QJsonObject control = m_view.control;
    m_applying = true;
    rebuild();

    QPointer<RecDetailsModel> self(this);
    // The feed restarts even when the page closed during the request, so the
    // rest of the console sees what was applied.
    const QPointer<Scope> scope = this->scope();
    bool failed = false;
    QString failure;
    try {
        // Sends for the selected hub, which is the id this page shows.
        co_await controller(controlSubmitProvider)->submitControl(control);
        if (scope)
            scope->invalidate(dashboardSummaryProvider);
    } catch (...) {
        failed = true;
        failure = describeException(std::current_exception());
    }
    if (!self)
        co_return;
    m_applying = false;
    rebuild();
    if (failed) {
        ToastCenter::instance()->show(QStringLiteral("Control failed: ") + display::shownText(failure));
        co_return;
    }
    emit applied();
}

void RecDetailsModel::back()
{
    const std::shared_ptr<AppRouter> router = read(appRouterProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/ai-recommendations"));
}

void RecDetailsModel::backFromKeyboard(bool autoRepeat)
{
    if (!autoRepeat)
        back();
}
