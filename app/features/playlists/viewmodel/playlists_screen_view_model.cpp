/*
 * Drives the Playlists tab from the playlists cell. onAttached watches the cell and copies each
 * new value into the list model, and listState and errorText read the same cell. Each action
 * reaches the holder through cells() and reports through the snackbar or the router. Row-based
 * actions go through _at, so a row number that no longer exists does nothing.
 */
#include "playlists_screen_view_model.h"

#include "playlist_share_flows.h"
#include "playlists.h"

#include "core/platform/service_providers.h"
#include "core/router/app_router_provider.h"
#include "core/view/say_outcome.h"

#include <QPointer>

namespace orvane {

void PlaylistsScreenViewModel::onAttached()
{
  const auto update = [this] {
    playlists_.follow(cells().read(playlistsProvider));
    Q_EMIT listChanged();
  };
  cells().watch(playlistsProvider, update);
  // update runs once by hand so the model is filled at attach, not only after the cell next
  // changes.
  update();
}

QString PlaylistsScreenViewModel::listState() { return PlaylistListModel::stateOf(cells().read(playlistsProvider)); }

QString PlaylistsScreenViewModel::errorText() { return cells().read(playlistsProvider).errorMessage(); }

std::optional<PlaylistModel> PlaylistsScreenViewModel::_at(int row) const
{
  // Negative or out-of-range rows give nothing; open, share and stopSharing then do nothing.
  if (row < 0 || row >= playlists_.count())
    return std::nullopt;
  return playlists_.playlists().at(row);
}

// The cell loads again while the current rows stay, since follow keeps them until a value arrives.
void PlaylistsScreenViewModel::refresh() { cells().invalidate(playlistsProvider); }

void PlaylistsScreenViewModel::open(int row)
{
  if (const auto playlist = _at(row))
    cells().read(appRouterProvider)->push(QStringLiteral("/playlists/") + playlist->id);
}

// The coroutine is started and not awaited; its result shows up as a snackbar or as navigation.
void PlaylistsScreenViewModel::create(const QString& name) { _create(name); }

QCoro::Task<> PlaylistsScreenViewModel::_create(QString name)
{
  QPointer<PlaylistsScreenViewModel> shown(this);
  auto router = cells().read(appRouterProvider);
  const PlaylistCreated created = co_await cells().readHolder(playlistsProvider)->create(name);
  // If the screen was destroyed during the request, neither the snackbar nor navigation happens.
  if (!shown)
    co_return;
  if (created.error)
    Q_EMIT snackbar(QStringLiteral("Could not create the playlist: ") + *created.error);
  else
    router->push(QStringLiteral("/playlists/") + created.playlist->id);
}

void PlaylistsScreenViewModel::rename(const QString& playlistId, const QString& shownName, const QString& name)
{
  // An empty id or an unchanged name sends nothing; renaming "Road" to "Road" makes no request.
  if (playlistId.isEmpty() || name == shownName)
    return;
  sayOutcome(*this, cells().readHolder(playlistsProvider)->rename(playlistId, name), {},
             QStringLiteral("Could not rename the playlist: "));
}

void PlaylistsScreenViewModel::remove(const QString& playlistId)
{
  if (!playlistId.isEmpty())
    sayOutcome(*this, cells().readHolder(playlistsProvider)->remove(playlistId), QStringLiteral("Playlist deleted"));
}

void PlaylistsScreenViewModel::share(int row)
{
  if (const auto playlist = _at(row))
    copyPlaylistLink(*this, cells().readHolder(playlistsProvider), cells().read(clipboardProvider), playlist->id);
}

void PlaylistsScreenViewModel::stopSharing(int row)
{
  if (const auto playlist = _at(row))
    stopSharingPlaylist(*this, cells().readHolder(playlistsProvider), playlist->id);
}

}  // namespace orvane
