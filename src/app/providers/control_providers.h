#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/state/cells.h"

// The value a finished submission holds: nothing. (QCoro tasks cannot carry
// std::monostate.)
struct ControlSubmitNone
{
    friend bool operator==(ControlSubmitNone, ControlSubmitNone) { return true; }
};

// Sends the control screen's control requests for the selected hub and
// records the outcome: data (at start and after a success), loading (while
// a request is in flight), error (after a failure). No data is carried.
class ControlSubmitController : public AsyncController<ControlSubmitNone>
{
    Q_OBJECT
public:
    ControlSubmitController() = default;

    // Sends `control` (built by the caller) as the "control" entry of the
    // selected hub's control request. Without a hub it fails with a
    // std::logic_error "No device selected", sends nothing and leaves the
    // value as it was. A failed request leaves the error in the cell and is
    // rethrown unchanged. Overlapping submissions are all sent; the value is
    // that of the one that completes last.
    QCoro::Task<void> submitControl(QJsonObject control);

protected:
    QCoro::Task<ControlSubmitNone> build() override;
};

// Created on first use and kept for the rest of the run.
extern const AsyncControllerProvider<ControlSubmitController> controlSubmitProvider;

// How the last change sent from the control page ended: the hub showed it,
// or had not within the reports the page waits for. `serial` tells one
// outcome from the next, so each is told once.
struct CommandOutcome
{
    QString hub;
    bool applied = false;
    quint64 serial = 0;

    friend bool operator==(const CommandOutcome &, const CommandOutcome &) = default;
};

// Written by the control page; kept while nothing watches it.
extern const SettableProvider<std::optional<CommandOutcome>> commandOutcomeProvider;
