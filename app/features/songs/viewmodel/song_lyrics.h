#pragma once

#include "core/state/state.h"

#include <QString>

#include <optional>

namespace orvane {

// The lyrics of one song, loaded from the server; none when the song has none.
extern const state::FutureCell<std::optional<QString>, QString> songLyricsProvider;

}  // namespace orvane
