/*
 * Keeps the account's playlist list as an async state holder and routes every change through it.
 * build loads the list with the session's token. Each change method runs one authorized repository
 * call through _change. A success invalidates the list cell and, where an id is given, that
 * playlist's detail cell, so watchers load again from the server. playlistDetailProvider loads a
 * single playlist by id, and refreshPlaylists drops both kinds of cell without a server call.
 */
#include "playlists.h"

#include "features/auth/repositories/authorized.h"
#include "features/playlists/repositories/playlists_repository.h"

#include <functional>
#include <stdexcept>

namespace orvane {

namespace {

// Gives the outcome's failure message, or nothing when the outcome carries no failure.
template <class T>
std::optional<QString> errorOf(const Outcome<T>& outcome)
{
  if (const auto failure = outcome.failure())
    return failure->message;
  return std::nullopt;
}

}  // namespace

// Keyed by playlist id, so each id read through it gets a cell of its own.
const state::FutureCell<PlaylistDetail, QString> playlistDetailProvider{
    QStringLiteral("playlistDetailProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, const QString& playlistId) -> QCoro::Task<PlaylistDetail> {
      auto caller = ref.share();
      auto playlists = ref.read(playlistsRepositoryProvider);
      // The repository pointer and the id are copied into get, which authorized calls later with
      // the token.
      std::function<QCoro::Task<Outcome<PlaylistDetail>>(QString)> get = [playlists, playlistId](QString token) {
        return playlists->get(token, playlistId);
      };
      auto request = authorized(*caller, get);
      const Outcome<PlaylistDetail> detail = co_await std::move(request);
      // A failure is thrown so the cell ends in its error state carrying the server's message.
      if (const auto failure = detail.failure())
        throw std::runtime_error(failure->message.toStdString());
      co_return detail.value();
    }};

void refreshPlaylists(state::Ref& ref)
{
  // The list last: when the list's own holder asks, that ends its generation.
  ref.invalidateAll(playlistDetailProvider);
  ref.invalidate(playlistsProvider);
}

QCoro::Task<QList<PlaylistModel>> Playlists::build()
{
  auto alive = keepAlive();
  // Watching the current user ties the list to the signed-in account, so a change of user makes it
  // build again.
  ref().watch(currentUserProvider);
  auto request = _call<QList<PlaylistModel>>([](PlaylistsRepository& playlists, QString token) { return playlists.list(token); });
  const Outcome<QList<PlaylistModel>> playlists = co_await std::move(request);
  if (const auto failure = playlists.failure())
    throw std::runtime_error(failure->message.toStdString());
  co_return playlists.value();
}

void Playlists::_changed(state::Container& cells, const QString& playlistId)
{
  // Through the container, not this holder's Ref: a refresh, a retry or another change may have
  // rebuilt the list while the request ran, and the lists must still learn of the change.
  if (!playlistId.isEmpty())
    cells.invalidate(playlistDetailProvider(playlistId));
  // An empty id, as create and remove pass, skips the detail cell and only the list loads again.
  cells.invalidate(playlistsProvider);
}

// Reads the repository now and wraps call so that authorized can supply the token to it.
template <class T>
QCoro::Task<Outcome<T>> Playlists::_call(PlaylistCall<T> call)
{
  auto playlists = ref().read(playlistsRepositoryProvider);
  std::function<QCoro::Task<Outcome<T>>(QString)> withToken = [playlists, call](QString token) {
    return call(*playlists, token);
  };
  return authorized(ref(), withToken);
}

template <class T>
QCoro::Task<Outcome<T>> Playlists::_change(QString playlistId, PlaylistCall<T> call)
{
  auto alive = keepAlive();
  // Only a weak handle to the container is kept. If the container is gone when the request ends,
  // no cell is invalidated. A failed change leaves every cell as it was.
  const std::weak_ptr<state::Container> cells = ref().container().lifetime();
  auto request = _call(call);
  Outcome<T> outcome = co_await std::move(request);
  if (const auto container = cells.lock(); container && outcome.isSuccess())
    _changed(*container, playlistId);
  co_return outcome;
}

// No id is passed, since the new playlist has no detail cell yet; on success the returned playlist
// carries the id the screen opens.
QCoro::Task<PlaylistCreated> Playlists::create(QString name)
{
  auto request = _change<PlaylistModel>({}, [name](PlaylistsRepository& playlists, QString token) {
    return playlists.create(token, name);
  });
  const Outcome<PlaylistModel> created = co_await std::move(request);
  if (!created.isSuccess())
    co_return PlaylistCreated{errorOf(created), std::nullopt};
  co_return PlaylistCreated{std::nullopt, created.value()};
}

QCoro::Task<std::optional<QString>> Playlists::rename(QString playlistId, QString name)
{
  auto request = _change<PlaylistModel>(playlistId, [playlistId, name](PlaylistsRepository& playlists, QString token) {
    return playlists.rename(token, playlistId, name);
  });
  const auto outcome = co_await std::move(request);
  co_return errorOf(outcome);
}

QCoro::Task<std::optional<QString>> Playlists::remove(QString playlistId)
{
  // The deleted playlist's own cell stays as it was: its screen is closing.
  auto request = _change<void>({}, [playlistId](PlaylistsRepository& playlists, QString token) {
    return playlists.remove(token, playlistId);
  });
  const auto outcome = co_await std::move(request);
  co_return errorOf(outcome);
}

// The id is passed so the playlist's own cell loads again along with the list, whose rows show
// isShared.
QCoro::Task<PlaylistShared> Playlists::share(QString playlistId)
{
  auto request = _change<QString>(playlistId, [playlistId](PlaylistsRepository& playlists, QString token) {
    return playlists.share(token, playlistId);
  });
  const Outcome<QString> shared = co_await std::move(request);
  if (!shared.isSuccess())
    co_return PlaylistShared{errorOf(shared), std::nullopt};
  co_return PlaylistShared{std::nullopt, shared.value()};
}

QCoro::Task<std::optional<QString>> Playlists::stopSharing(QString playlistId)
{
  auto request = _change<void>(playlistId, [playlistId](PlaylistsRepository& playlists, QString token) {
    return playlists.unshare(token, playlistId);
  });
  const auto outcome = co_await std::move(request);
  co_return errorOf(outcome);
}

QCoro::Task<std::optional<QString>> Playlists::addSong(QString playlistId, QString songId)
{
  auto request = _change<void>(playlistId, [playlistId, songId](PlaylistsRepository& playlists, QString token) {
    return playlists.addSong(token, playlistId, songId);
  });
  const auto outcome = co_await std::move(request);
  co_return errorOf(outcome);
}

QCoro::Task<std::optional<QString>> Playlists::removeSong(QString playlistId, QString songId)
{
  auto request = _change<void>(playlistId, [playlistId, songId](PlaylistsRepository& playlists, QString token) {
    return playlists.removeSong(token, playlistId, songId);
  });
  const auto outcome = co_await std::move(request);
  co_return errorOf(outcome);
}

void Playlists::refreshAll()
{
  // Once the holder is no longer mounted, refreshAll does nothing.
  if (mounted())
    refreshPlaylists(ref());
}

}  // namespace orvane
