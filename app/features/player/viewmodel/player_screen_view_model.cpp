/*
 * Shows the player screen's song, follows the current song as it changes, and closes the screen
 * through the router.
 */
#include "player_screen_view_model.h"

#include "current_song.h"

#include "core/router/app_router_provider.h"

namespace orvane {

void PlayerScreenViewModel::onAttached()
{
  // When the current song becomes none, the last shown song stays on screen.
  cells().listen(currentSongProvider, [this](const auto&, const std::optional<SongModel>& next) {
    if (next)
      _show(*next);
  });
}

void PlayerScreenViewModel::setSong(const QVariant& song)
{
  if (song.canConvert<SongModel>())
    _show(song.value<SongModel>());
}

void PlayerScreenViewModel::_show(const SongModel& song)
{
  // This is compared before song_ is overwritten; an edit of the same song emits only songChanged,
  // so the screen keeps its view.
  const bool another = song.id != song_.id;
  song_ = song;
  Q_EMIT songChanged();
  if (another)
    Q_EMIT songIdChanged();
}

void PlayerScreenViewModel::close() { cells().read(appRouterProvider)->pop(); }

}  // namespace orvane
