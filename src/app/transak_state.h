#pragma once

#include "core/state/cells.h"

// Whether the payout-provider setup was completed once, remembered under
// "kv_desktop_transak_ready". Once true it stays true.
class TransakSetupController : public Controller<bool>
{
    Q_OBJECT
public:
    TransakSetupController();

    // Sets the flag (watchers notified at once) and stores it in the background.
    void markReady();

    static constexpr auto kReadyKey = "kv_desktop_transak_ready";

private:
    QCoro::Task<void> restore();
    QCoro::Task<void> persist();
};

// Created on first use and kept for the rest of the run.
extern const ControllerProvider<TransakSetupController> transakSetupProvider;
