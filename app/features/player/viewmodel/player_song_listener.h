#pragma once

#include "features/songs/viewmodel/song_change_listeners.h"

namespace orvane {

// Keeps the current song and the queue in step with edited and deleted songs: a deleted song
// that plays stops.
SongChangeListener playerSongListener();

}  // namespace orvane
