#pragma once

#include "cells.h"

#include "core/time/clock.h"

namespace orvane::state {

// The application's clock; tests override it with a virtual clock.
inline const ValueCell<Clock> clockProvider{
    QStringLiteral("clockProvider"), Lifetime::KeptAlive,
    [](Ref&) { return std::make_shared<SystemClock>(); }};

}  // namespace orvane::state
