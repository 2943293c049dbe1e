/*
 * Backs the screen of one playlist, chosen by id. Player and favorites watches live on the view
 * model's own cells, while the detail and download cells, keyed by id, are watched through a
 * separate Consumer that is replaced whenever the id changes after attachment; while there is
 * none, every reader returns loading or an empty value. The songs shown are the detail's songs
 * with hearts taken from the favorites holder. Actions forward to the queue, current-song,
 * playlists and download holders and report through snackbar, sayOutcome or playAndSay.
 */
#include "playlist_detail_view_model.h"

#include "playlist_share_flows.h"
#include "playlists.h"

#include "features/downloads/viewmodel/playlist_download.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_and_say.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/player_streams.h"
#include "features/songs/viewmodel/favorite_toggle.h"
#include "features/songs/viewmodel/favorites.h"

#include "core/platform/service_providers.h"
#include "core/router/app_router_provider.h"
#include "core/view/say_outcome.h"

#include <QPointer>

namespace orvane {

void PlaylistDetailViewModel::onAttached()
{
  // setPlaylistId can run before onAttached; this flag lets it leave the watching to the call
  // below.
  attached_ = true;
  cells().watch(currentSongProvider, [this] { Q_EMIT playerChanged(); });
  cells().watch(playerStateProvider, [this] { Q_EMIT playerChanged(); });
  cells().watch(favoritesProvider, [this] { _showSongs(); });
  _watchDetail();
}

void PlaylistDetailViewModel::setPlaylistId(const QString& playlistId)
{
  // The same id keeps the present consumer, so its cells are not watched anew.
  if (playlistId == playlistId_)
    return;
  playlistId_ = playlistId;
  if (attached_)
    _watchDetail();
}

void PlaylistDetailViewModel::_watchDetail()
{
  // Dropping the old consumer first stops its callbacks for the previous id; an empty id gets no
  // consumer.
  detailWatch_.reset();
  if (!playlistId_.isEmpty()) {
    // A separate consumer lets a new id drop only these two watches and keep the player and
    // favorites watches.
    auto watch = std::make_unique<state::Consumer>(cells().container());
    watch->watch(playlistDetailProvider(playlistId_), [this] {
      _showSongs();
      Q_EMIT detailChanged();
    });
    watch->watch(playlistDownloadProvider(playlistId_), [this] { Q_EMIT savingChanged(); });
    detailWatch_ = std::move(watch);
  }
  // Run once now so the screen reflects the new id before any cell change.
  _showSongs();
  Q_EMIT detailChanged();
}

void PlaylistDetailViewModel::_showSongs()
{
  const auto detail = _detail();
  // Without a detail (no consumer, loading or failed) the shown list is left as it is.
  if (!detail)
    return;
  // Hearts changed during this run apply over the records.
  auto favorites = cells().readHolder(favoritesProvider);
  QList<SongModel> songs = detail->songs;
  for (SongModel& song : songs)
    song.isFavorite = favorites->isFavorite(song);
  songs_.setSongs(songs);
}

std::optional<PlaylistDetail> PlaylistDetailViewModel::_detail()
{
  if (!detailWatch_)
    return std::nullopt;
  return detailWatch_->read(playlistDetailProvider(playlistId_)).valueOrNone();
}

QString PlaylistDetailViewModel::state()
{
  // No consumer, for example with an empty id, shows as loading.
  if (!detailWatch_)
    return QStringLiteral("loading");
  const auto detail = detailWatch_->read(playlistDetailProvider(playlistId_));
  // A held value shows as data even when a later reload failed.
  if (detail.value())
    return QStringLiteral("data");
  // The cell tries again by itself after a failure; its error shows meanwhile, with "Retry".
  return detail.error() ? QStringLiteral("error") : QStringLiteral("loading");
}

QString PlaylistDetailViewModel::errorText()
{
  return detailWatch_ ? detailWatch_->read(playlistDetailProvider(playlistId_)).errorMessage() : QString();
}

bool PlaylistDetailViewModel::hasValue() { return _detail().has_value(); }

QString PlaylistDetailViewModel::title()
{
  const auto detail = _detail();
  return detail ? detail->playlist.name : QString();
}

QString PlaylistDetailViewModel::songCountText()
{
  const auto detail = _detail();
  // Counted from the decoded songs, not the playlist's songCount: 12 songs give "12 songs", no
  // detail gives "0 songs".
  return orvane::songCountText(detail ? int(detail->songs.size()) : 0);
}

QStringList PlaylistDetailViewModel::covers()
{
  const auto detail = _detail();
  return detail ? detail->playlist.covers : QStringList();
}

bool PlaylistDetailViewModel::isShared()
{
  const auto detail = _detail();
  return detail && detail->playlist.isShared;
}

QString PlaylistDetailViewModel::currentId()
{
  const auto current = cells().read(currentSongProvider);
  return current ? current->id : QString();
}

bool PlaylistDetailViewModel::currentPlays()
{
  const auto player = cells().read(playerStateProvider).valueOrNone();
  return player && player->sounds();
}

QVariant PlaylistDetailViewModel::songAt(int row) const
{
  if (row < 0 || row >= songs_.count())
    return {};
  return QVariant::fromValue(songs_.songs().at(row));
}

bool PlaylistDetailViewModel::isFavorite(int row)
{
  if (row < 0 || row >= songs_.count())
    return false;
  // Read from the holder now, not from the flag copied into the list.
  return cells().readHolder(favoritesProvider)->isFavorite(songs_.songs().at(row));
}

void PlaylistDetailViewModel::refresh()
{
  // Invalidating makes the cell load again; with no id there is nothing to reload.
  if (!playlistId_.isEmpty())
    cells().invalidate(playlistDetailProvider(playlistId_));
}

void PlaylistDetailViewModel::play(int row)
{
  if (row < 0 || row >= songs_.count())
    return;
  // The queue becomes this playlist's songs, in order, before the row is played or toggled.
  cells().readHolder(playQueueProvider)->setQueue(songs_.songs());
  playAndSay(*this, cells().readHolder(currentSongProvider)->playOrToggle(songs_.songs().at(row)));
}

// With no songs, play's bounds check makes this do nothing.
void PlaylistDetailViewModel::playAll() { play(0); }

void PlaylistDetailViewModel::shuffle()
{
  // Empty lists stop here; bounded needs a positive bound.
  if (songs_.count() == 0)
    return;
  cells().readHolder(playQueueProvider)->setShuffle(true);
  // A random start row in [0, count): five songs give 0 to 4.
  play(int(random_.bounded(songs_.count())));
}

void PlaylistDetailViewModel::toggleFavorite(int row)
{
  if (row >= 0 && row < songs_.count())
    toggleFavoriteOn(*this, cells().readHolder(favoritesProvider), songs_.songs().at(row));
}

void PlaylistDetailViewModel::removeSong(const QString& songId)
{
  // An empty id is ignored.
  if (songId.isEmpty())
    return;
  sayOutcome(*this, cells().readHolder(playlistsProvider)->removeSong(playlistId_, songId), {},
             QStringLiteral("Could not remove the song: "));
}

void PlaylistDetailViewModel::rename(const QString& name)
{
  // The name already shown sends no request.
  if (name == title())
    return;
  sayOutcome(*this, cells().readHolder(playlistsProvider)->rename(playlistId_, name), {},
             QStringLiteral("Could not rename the playlist: "));
}

void PlaylistDetailViewModel::remove() { _remove(); }

QCoro::Task<> PlaylistDetailViewModel::_remove()
{
  QPointer<PlaylistDetailViewModel> shown(this);
  // The router is read before the wait, while the view model surely exists.
  auto router = cells().read(appRouterProvider);
  const std::optional<QString> failure = co_await cells().readHolder(playlistsProvider)->remove(playlistId_);
  if (!shown)
    co_return;
  // On success the screen is popped; on failure it stays with the message.
  if (failure)
    Q_EMIT snackbar(QStringLiteral("Could not delete the playlist: ") + *failure);
  else
    router->pop();
}

void PlaylistDetailViewModel::share()
{
  copyPlaylistLink(*this, cells().readHolder(playlistsProvider), cells().read(clipboardProvider), playlistId_);
}

void PlaylistDetailViewModel::stopSharing() { stopSharingPlaylist(*this, cells().readHolder(playlistsProvider), playlistId_); }

bool PlaylistDetailViewModel::savingPlaylist()
{
  // False while no consumer exists.
  return detailWatch_ && detailWatch_->read(playlistDownloadProvider(playlistId_)).running;
}

QString PlaylistDetailViewModel::savingText()
{
  if (!detailWatch_)
    return {};
  const PlaylistDownloadState saving = detailWatch_->read(playlistDownloadProvider(playlistId_));
  // Ten songs with three saved give "3 of 10".
  return QStringLiteral("%1 of %2").arg(saving.finished).arg(saving.total);
}

void PlaylistDetailViewModel::downloadPlaylist() { _downloadPlaylist(); }

QCoro::Task<> PlaylistDetailViewModel::_downloadPlaylist()
{
  if (playlistId_.isEmpty())
    co_return;
  QPointer<PlaylistDetailViewModel> self(this);
  auto saving = cells().readHolder(playlistDownloadProvider(playlistId_));
  auto running = saving->start(songs_.songs());
  const QString message = co_await std::move(running);
  // The view model may be gone by now, and an empty message has nothing to say.
  if (self && !message.isEmpty())
    Q_EMIT self->snackbar(message);
}

void PlaylistDetailViewModel::cancelPlaylistDownload()
{
  // An empty id has no download to cancel.
  if (!playlistId_.isEmpty())
    cells().readHolder(playlistDownloadProvider(playlistId_))->cancel();
}

}  // namespace orvane
