#pragma once

#include "features/songs/viewmodel/song_change_listeners.h"

namespace orvane {

// Playlists show their songs' records, so an edited or deleted song reloads them.
SongChangeListener playlistsSongListener();

}  // namespace orvane
