/*
 * Supplies the song-change listener that reloads the playlist list and every open playlist, both
 * when a song is edited and when one is deleted; the deleted song's id is not looked at.
 */
#include "playlists_song_listener.h"

#include "playlists.h"

namespace orvane {

namespace {

QCoro::Task<> refreshAfterDeletion(std::shared_ptr<state::Ref> ref, QString)
{
  refreshPlaylists(*ref);
  co_return;
}

}  // namespace

SongChangeListener playlistsSongListener()
{
  return {[](state::Ref& ref, const SongModel&) { refreshPlaylists(ref); }, refreshAfterDeletion};
}

}  // namespace orvane
