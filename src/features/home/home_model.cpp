#include "features/home/home_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"

#include <QCoroTimer>
#include <QPointer>
#include <QVariantMap>

#include <chrono>

static_assert(int(HomeModel::Page::Loading) == int(home::Page::Loading)
              && int(HomeModel::Page::Data) == int(home::Page::Data)
              && int(HomeModel::Page::Error) == int(home::Page::Error));

namespace {

// The three-state view for the summary cell: during a restart by
// invalidation the previous data or error stays, during one caused by a
// changed input (hub, session, app key) the page shows loading.
home::Page pageFor(const SummaryFeedValue &value)
{
    switch (value.shown()) {
    case SummaryFeedValue::Status::Data:
        return home::Page::Data;
    case SummaryFeedValue::Status::Error:
        return home::Page::Error;
    case SummaryFeedValue::Status::Loading:
        break;
    }
    return home::Page::Loading;
}

} // namespace

HomeModel::HomeModel(QObject *parent) : CellWatcher(parent)
{
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        m_selectedDeviceId = id.value_or(QString());
        rebuild();
    });
    watch(dashboardSummaryProvider, [this](const SummaryFeedValue &value) {
        m_page = pageFor(value);
        m_summary = summaryOrNull(value);
        m_errorText = value.errorText();
        rebuild();
    });
    watch(rwaSummaryProvider, [this](const RwaFeedValue &value) {
        const std::optional<RwaSummary> *oracle = value.valuePtr();
        m_oracle = oracle ? *oracle : std::nullopt;
        rebuild();
    });
}

void HomeModel::rebuild()
{
    // Ages are taken against the clock of this rebuild; they do not tick between rebuilds.
    home::HomeView next = home::buildView(m_page, m_selectedDeviceId, m_summary ? &*m_summary : nullptr,
                                          m_errorText, m_oracle ? &*m_oracle : nullptr,
                                          QDateTime::currentDateTime());
    if (next == m_view)
        return;
    const bool cardsDiffer = next.cards != m_view.cards;
    m_view = std::move(next);
    emit viewChanged();
    if (cardsDiffer)
        emit cardsChanged();
}

QString HomeModel::consentIcon() const
{
    switch (m_view.consent) {
    case home::Consent::Granted:
        return QStringLiteral("check_circle");
    case home::Consent::Denied:
        return QStringLiteral("cancel_circle");
    case home::Consent::Unknown:
        break;
    }
    return QStringLiteral("help_circle");
}

QVariantList HomeModel::cards() const
{
    QVariantList out;
    for (const home::MetricCard &card : m_view.cards) {
        out.append(QVariantMap{{QStringLiteral("title"), card.title},
                               {QStringLiteral("subtitle"), card.subtitle},
                               {QStringLiteral("value"), card.value},
                               {QStringLiteral("footer"), card.footer},
                               {QStringLiteral("compact"), card.compactValue}});
    }
    return out;
}

void HomeModel::refresh()
{
    runRefresh();
}

void HomeModel::refreshFromKeyboard()
{
    if (!m_refreshing)
        runRefresh();
}

QCoro::Task<> HomeModel::runRefresh()
{
    QPointer<HomeModel> self(this);
    const quint64 generation = ++m_refreshGeneration;
    m_refreshing = true;
    emit refreshingChanged();
    // Only the summary feed restarts; the new summary is not waited for.
    invalidate(dashboardSummaryProvider);
    co_await QCoro::sleepFor(std::chrono::milliseconds(kRefreshSpinnerMs));
    // A later refresh owns the spinner now.
    if (!self || generation != self->m_refreshGeneration)
        co_return;
    m_refreshing = false;
    emit refreshingChanged();
}

void HomeModel::openDevicePicker()
{
    rootAppRouter()->go(QStringLiteral("/device-picker"));
}

void HomeModel::openConsent()
{
    rootAppRouter()->go(QStringLiteral("/consent-privacy"));
}

void HomeModel::openRecommendations()
{
    rootAppRouter()->go(QStringLiteral("/ai-recommendations"));
}
