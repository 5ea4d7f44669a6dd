#pragma once

// The cell layer: program-wide state in named cells, created on first use
// inside a Scope, recomputed when what they watch changes, and disposed when
// nothing watches them (auto-disposed kinds) or with their scope. It knows
// nothing of the program's domain.
//
// Kinds (each a global constant made by a helper; CellOptions/AutoDispose
// choose the lifetime):
//   computedProvider(T fn(Ref &))                         -> Provider<T>
//   settableProvider<T>(initial)                          -> SettableProvider<T>
//   controllerProvider<C>()        C : Controller<S>      -> ControllerProvider<C>, value S
//   asyncControllerProvider<C>()   C : AsyncController<T> -> AsyncControllerProvider<C>,
//                                                            value AsyncValue<T>
//   pollingProvider<T>(Task<void> loop(Ref, Emitter<T>))  -> PollingProvider<T>,
//                                                            value AsyncValue<T>
//
// Use: Scope::read / watch (-> Subscription) / invalidate / controller / set;
// inside a cell, Ref::watch / read / onDispose / isCurrent / pause; in a QML
// view model, derive from CellWatcher.
//
// Rules for cell code:
// - A computation is current until its cell is rebuilt or disposed. After
//   every co_await, check ref.isCurrent() (or Emitter::send's result) and end
//   when it is false: nothing a stale computation publishes is kept, and its
//   Ref throws CellDisposedError.
// - Cell functions must not capture other cells (use them in the body) and
//   should not write other cells from a synchronous computation, except in a
//   polling loop's own steps.
// - onDispose callbacks and watch callbacks must not throw.

#include "core/state/async_controller.h"
#include "core/state/async_controller_provider.h"
#include "core/state/async_value.h"
#include "core/state/cell_disposed_error.h"
#include "core/state/cell_options.h"
#include "core/state/cell_watcher.h"
#include "core/state/controller.h"
#include "core/state/controller_provider.h"
#include "core/state/emitter.h"
#include "core/state/polling_provider.h"
#include "core/state/provider.h"
#include "core/state/ref.h"
#include "core/state/scope.h"
#include "core/state/settable_provider.h"
#include "core/state/subscription.h"
