#pragma once

#include "clipboard.h"

#include "core/state/state.h"

namespace orvane {

// The system clipboard of this run, given to the root container at start-up.
inline const auto clipboardProvider = state::ValueCell<Clipboard>::mustBeOverridden(QStringLiteral("clipboardProvider"));

}  // namespace orvane
