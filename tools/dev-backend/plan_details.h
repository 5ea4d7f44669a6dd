#pragma once

#include "hub_switches.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The hub's plan for its next window: what it will do, when, with how much
// energy, at what price and for what token gain and charge.
struct PlanDetails
{
    QString intent; // sell, store, shift or hold
    QDateTime windowStart;
    QDateTime windowEnd;
    double plannedKwh = 0;
    double pricePerKwh = 0;
    double gainKvt = 0;
    double chargeKvt = 0;

    // Writes the details where a summary carries them. Complete: the window,
    // energy and gain in the control map's "plan", the price and charge
    // nested in the telemetry payload, under a mix of the key names clients
    // search; partial: only the window end and the energy; absent: nothing.
    void placeInto(HubSwitches::PlanDetails level, QJsonObject &control, QJsonObject &payload) const;
};
