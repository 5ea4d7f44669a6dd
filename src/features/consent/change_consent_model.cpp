/*
 * Drives the consent switch and its save. Two watched providers and the user's actions write to
 * m_inputs, and each change goes through rebuild, which derives a fresh view and signals QML only
 * if it differs. A save runs as a coroutine: it sends the choice, restarts the summary feed, shows
 * the result for kDoneMs and then leaves the page. The saving and done flags keep a second save
 * from starting.
 */
#include "features/consent/change_consent_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"
#include "features/consent/consent_logic.h"
#include "repositories/device_repository.h"
#include "app/providers/repository_providers.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

ChangeConsentModel::ChangeConsentModel(QObject *parent) : ScreenModel(parent)
{
    // Watched rather than read once: a switch opened before the first
    // summary must not keep showing "off" for a hub whose consent is granted.
    watch(consentAllowedProvider, [this](const std::optional<bool> &allowed) {
        // Stored apart from userChoice, so a later summary can move an untouched switch but does
        // not overwrite what the user picked.
        m_inputs.hubConsent = allowed;
        rebuild();
    });
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        m_inputs.hubSelected = !id.value_or(QString()).trimmed().isEmpty();
        rebuild();
    });
}

void ChangeConsentModel::rebuild()
{
    publish(consent::buildView(m_inputs));
}

void ChangeConsentModel::publish(consent::ChangeConsentView next)
{
    updateIfChanged(m_view, std::move(next), this, &ChangeConsentModel::viewChanged);
}

void ChangeConsentModel::toggle(bool on)
{
    // After success the page shows the value that was sent, so a late toggle must not change it.
    if (m_inputs.done)
        return;
    m_inputs.userChoice = on;
    rebuild();
}

void ChangeConsentModel::toggleFromKeyboard(bool autoRepeat)
{
    // Flips the switch as shown, so the first key press on a switch following a granted hub turns
    // it off.
    if (!autoRepeat)
        toggle(!m_view.switchOn);
}

void ChangeConsentModel::saveFromKeyboard(bool autoRepeat)
{
    if (!autoRepeat)
        save();
}

void ChangeConsentModel::save()
{
    if (m_inputs.saving || m_inputs.done)
        return;
    const std::optional<bool> choice = consent::effectiveChoice(m_inputs.userChoice, m_inputs.hubConsent);
    if (!choice)
        return;
    const QString deviceId = read(selectedDeviceIdProvider).value_or(QString()).trimmed();
    if (deviceId.isEmpty())
        return; // the page already says "Select a device first"
    // Set before the coroutine starts, so a second call to save is turned away while the request
    // is pending.
    m_inputs.saving = true;
    m_inputs.errorText.clear();
    rebuild();
    runSave(deviceId, *choice);
}

QCoro::Task<> ChangeConsentModel::runSave(QString deviceId, bool allowed)
{
    // Each co_await may outlive the page, so self is tested after it before any member is touched.
    const PageGuard<ChangeConsentModel> self(this);
    // The feed is restarted even when the page closed during the request,
    // so the rest of the console shows the new consent.
    const QPointer<Scope> scope = this->scope();
    bool sent = false;
    try {
        // The local shared_ptr keeps the repository alive while the request is suspended.
        const std::shared_ptr<DeviceRepository> devices = read(deviceRepositoryProvider);
        co_await devices->setConsent(deviceId, allowed, consent::reasonFor(allowed));
        sent = true;
        if (scope)
            scope->invalidate(dashboardSummaryProvider);
    } catch (...) {
        sent = false;
    }
    if (!self)
        co_return;
    // The user's choice is left in place after a failure, so Save can be pressed again with the
    // same value.
    if (!sent) {
        m_inputs.errorText = QStringLiteral("Unable to update consent right now");
        m_inputs.saving = false;
        rebuild();
        co_return;
    }

    m_inputs.done = true;
    m_inputs.sentValue = allowed;
    rebuild();
    // Saving stays true through this pause, and done keeps both the switch and Save locked.
    co_await QCoro::sleepFor(std::chrono::milliseconds(kDoneMs));
    if (!self)
        co_return;
    back();
    // Navigating back may destroy this page, hence another test before the members are used.
    if (!self)
        co_return;
    m_inputs.saving = false;
    rebuild();
}

void ChangeConsentModel::back()
{
    navigateBack(QStringLiteral("/consent-privacy"));
}
