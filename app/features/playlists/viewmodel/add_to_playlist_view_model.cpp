#include "add_to_playlist_view_model.h"

#include "playlists.h"

#include <QPointer>

namespace orvane {

void AddToPlaylistViewModel::onAttached()
{
  const auto update = [this] {
    playlists_.follow(cells().read(playlistsProvider));
    Q_EMIT listChanged();
  };
  cells().watch(playlistsProvider, update);
  update();
}

void AddToPlaylistViewModel::setSong(const QVariant& song)
{
  song_ = song.value<SongModel>();
  Q_EMIT songChanged();
}

QString AddToPlaylistViewModel::listState() { return PlaylistListModel::stateOf(cells().read(playlistsProvider)); }

QString AddToPlaylistViewModel::errorText() { return cells().read(playlistsProvider).errorMessage(); }

void AddToPlaylistViewModel::add(int row)
{
  if (row >= 0 && row < playlists_.count())
    _add(playlists_.playlists().at(row), song_);
}

QCoro::Task<> AddToPlaylistViewModel::_add(PlaylistModel playlist, SongModel song)
{
  QPointer<AddToPlaylistViewModel> shown(this);
  const std::optional<QString> failure = co_await cells().readHolder(playlistsProvider)->addSong(playlist.id, song.id);
  if (!shown)
    co_return;
  Q_EMIT snackbar(failure ? QStringLiteral("Could not add to \"%1\": %2").arg(playlist.name, *failure)
                          : QStringLiteral("Added to \"%1\"").arg(playlist.name));
}

void AddToPlaylistViewModel::createAndAdd(const QString& name) { _createAndAdd(name, song_); }

QCoro::Task<> AddToPlaylistViewModel::_createAndAdd(QString name, SongModel song)
{
  QPointer<AddToPlaylistViewModel> shown(this);
  // The sheet may close while the playlist is made; the song is added all the same, so the
  // container is reached through something that outlives the sheet.
  const std::weak_ptr<state::Container> cells = this->cells().container().lifetime();
  auto creating = this->cells().container().readHolder(playlistsProvider)->create(name);
  const PlaylistCreated created = co_await std::move(creating);
  if (created.error) {
    if (shown)
      Q_EMIT shown->snackbar(QStringLiteral("Could not create the playlist: ") + *created.error);
    co_return;
  }
  auto container = cells.lock();
  if (!container)
    co_return;
  // The holder of the list was rebuilt by the creation: ask the present one.
  auto adding = container->readHolder(playlistsProvider)->addSong(created.playlist->id, song.id);
  // Not held across the wait: it would keep the container looking alive after it has gone.
  container.reset();
  const std::optional<QString> failure = co_await std::move(adding);
  if (!shown)
    co_return;
  Q_EMIT snackbar(failure ? QStringLiteral("Playlist created, but the song was not added: ") + *failure
                          : QStringLiteral("Added to \"%1\"").arg(created.playlist->name));
}

}  // namespace orvane
