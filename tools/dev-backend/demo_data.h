#pragma once

#include "hub_simulator.h"

#include <QList>
#include <QString>
#include <QStringList>

// The demo world the backend starts with: its hubs and the accounts that
// own them.
namespace demo_data {

struct Account
{
    QString email;
    QStringList devices;
    QString defaultDeviceId; // empty: none
};

QList<HubSimulator::Setup> hubs();
QStringList hubIds();
QList<Account> accounts();

} // namespace demo_data
