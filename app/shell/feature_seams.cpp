/*
 * Fills the lower features' seams with the higher features' implementations by appending four
 * overrides to the caller's list: deleted-account listeners, song-change listeners, the saved
 * copies from downloads and the remote playback output.
 */
#include "feature_seams.h"

#include "features/downloads/viewmodel/downloads_seams.h"
#include "features/player/viewmodel/player_song_listener.h"
#include "features/playlists/viewmodel/playlists_song_listener.h"
#include "features/remote/viewmodel/remote_playback_output.h"

namespace orvane {

std::vector<state::Override> withFeatureSeams(std::vector<state::Override> overrides)
{
  // Downloads is the one account-deletion listener added here.
  auto accountDeleted = std::make_shared<AccountDeletedListeners>();
  accountDeleted->add(downloadsAccountListener());

  // In this order a deleted song stops playing before its saved copy goes.
  auto songChanges = std::make_shared<SongChangeListeners>();
  songChanges->add(playerSongListener());
  songChanges->add(downloadsSongListener());
  songChanges->add(playlistsSongListener());

  // These overrides are appended after whatever the caller passed in.
  overrides.push_back(state::overrideWith(accountDeletedListenersProvider, accountDeleted));
  overrides.push_back(state::overrideWith(songChangeListenersProvider, songChanges));
  overrides.push_back(state::overrideWith(savedCopiesProvider, downloadedCopies()));
  overrides.push_back(state::overrideWith(playbackOutputProvider, remotePlaybackOutput()));
  return overrides;
}

}  // namespace orvane
