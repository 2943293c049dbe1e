#pragma once

#include "app_router.h"

#include "core/state/state.h"

namespace orvane {

// The router, kept for the whole run. Its guard follows currentUserProvider; every change of the
// signed-in user runs the guard again on the current location. Defined with the shell, which
// knows the features the guard asks.
extern const state::ValueCell<AppRouter> appRouterProvider;

}  // namespace orvane
