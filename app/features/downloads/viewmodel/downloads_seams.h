#pragma once

#include "features/auth/viewmodel/account_deleted_listeners.h"
#include "features/player/viewmodel/saved_copies.h"
#include "features/songs/viewmodel/song_change_listeners.h"

#include <memory>

namespace orvane {

// What the downloads give the features below them, wired at start-up.

// A deleted account's saved songs leave this device.
AccountDeletedListeners::Listener downloadsAccountListener();
// Saved copies keep the record of an edited song and go with a deleted one.
SongChangeListener downloadsSongListener();
// The player's way to the saved audio and covers.
std::shared_ptr<SavedCopies> downloadedCopies();

}  // namespace orvane
