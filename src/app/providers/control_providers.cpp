/*
 * Sends a control request for the selected hub and shows its progress in a cell: loading, then
 * data or error. The caller that awaits the submission also gets the failure as an exception.
 */
#include "app/providers/control_providers.h"

#include <QPointer>

#include <memory>
#include <stdexcept>

#include "app/device_state.h"
#include "app/providers/repository_providers.h"

QCoro::Task<ControlSubmitNone> ControlSubmitController::build()
{
    co_return ControlSubmitNone{};
}

QCoro::Task<void> ControlSubmitController::submitControl(QJsonObject control)
{
    const std::optional<QString> selected = ref().read(selectedDeviceIdProvider);
    const QString hubId = selected.value_or(QString()).trimmed();
    if (hubId.isEmpty())
        throw std::logic_error("No device selected");

    // The controller may be destroyed while the request is awaited; this pointer then turns null
    // and the state is left alone.
    QPointer<ControlSubmitController> self(this);
    setState(AsyncValue<ControlSubmitNone>::loading());
    // Held back so that the cell shows the error before the caller receives it.
    std::exception_ptr failure;
    // The repository lookup is inside the try as well, so its failure also ends the loading state.
    try {
        const std::shared_ptr<DeviceRepository> repository = ref().read(deviceRepositoryProvider);
        QCoro::Task<> request = repository->setControl(hubId, control);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && self->isCurrent()) {
        if (failure)
            setState(AsyncValue<ControlSubmitNone>::error(failure));
        else
            setState(AsyncValue<ControlSubmitNone>::data(ControlSubmitNone{}));
    }
    if (failure)
        std::rethrow_exception(failure);
}

const AsyncControllerProvider<ControlSubmitController> controlSubmitProvider =
    asyncControllerProvider<ControlSubmitController>(KeepAlive);

const SettableProvider<std::optional<CommandOutcome>> commandOutcomeProvider =
    settableProvider<std::optional<CommandOutcome>>(std::nullopt, KeepAlive);
