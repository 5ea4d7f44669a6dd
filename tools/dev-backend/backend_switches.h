#pragma once

#include "fault_plan.h"
#include "hub_simulator.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Every switch of the backend in one table: the command line offers each
// as a flag, /__admin/switches takes the same values while it runs, and
// --help shows one example of each.
namespace backend_switches {

enum class Target { Faults, Hub };

struct Definition
{
    QString name;    // the flag without "--"; the key in /__admin/switches
    QString syntax;  // the form of its value
    QString help;
    QString example; // a value that works with the demo data
    Target target;
};

const QList<Definition> &all();
const Definition *find(const QString &name);

// One switch value, checked and ready to apply to the fault plan or to
// the hub it names.
struct Change
{
    QString hubId;
    std::function<void(FaultPlan &)> applyToFaults;
    std::function<void(HubSimulator &)> applyToHub;
};

// hubIds: the hubs a per-hub switch may name.
std::optional<Change> parse(const QString &name, const QString &value, const QStringList &hubIds,
                            QString *error);

// A hub's present value of every per-hub switch, in the form the switch takes.
QJsonObject hubState(const HubSimulator &hub);

} // namespace backend_switches
