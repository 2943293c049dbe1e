#pragma once

#include "core/platform/audio_player.h"
#include "core/state/state.h"

namespace orvane {

// The one audio player of the run. It is a platform service that the host's plug-in made, so
// start-up hands it to the root container (tests hand a fake).
inline const auto audioPlayerProvider =
    state::ValueCell<AudioPlayer>::mustBeOverridden(QStringLiteral("audioPlayerProvider"));

}  // namespace orvane
