#include "playlists.h"

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/playlists/repositories/playlists_repository.h"

#include <functional>
#include <stdexcept>

namespace orvane {

namespace {

template <class T>
using PlaylistCall = std::function<QCoro::Task<Outcome<T>>(PlaylistsRepository& playlists, QString token)>;

// One call with the session's token. An "unauthorized" answer ends the session even when the
// cell that asked was rebuilt while the call was on its way.
template <class T>
QCoro::Task<Outcome<T>> withSession(state::Ref& ref, PlaylistCall<T> call)
{
  const auto token = ref.read(authLocalRepositoryProvider)->token();
  if (!token)
    co_return AppFailure{QStringLiteral("You are not logged in.")};
  auto playlists = ref.read(playlistsRepositoryProvider);
  auto user = ref.readHolder(currentUserProvider);
  auto request = call(*playlists, *token);
  Outcome<T> result = co_await std::move(request);
  if (const auto failure = result.failure(); failure && failure->unauthorized)
    co_await user->sessionEnded();
  co_return result;
}

template <class T>
std::optional<QString> errorOf(const Outcome<T>& outcome)
{
  if (const auto failure = outcome.failure())
    return failure->message;
  return std::nullopt;
}

}  // namespace

const state::FutureCell<PlaylistDetail, QString> playlistDetailProvider{
    QStringLiteral("playlistDetailProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, const QString& playlistId) -> QCoro::Task<PlaylistDetail> {
      auto caller = ref.share();
      PlaylistCall<PlaylistDetail> get = [playlistId](PlaylistsRepository& playlists, QString token) {
        return playlists.get(token, playlistId);
      };
      auto request = withSession(*caller, get);
      const Outcome<PlaylistDetail> detail = co_await std::move(request);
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
  ref().watch(currentUserProvider);
  PlaylistCall<QList<PlaylistModel>> list = [](PlaylistsRepository& playlists, QString token) { return playlists.list(token); };
  auto request = withSession(ref(), list);
  const Outcome<QList<PlaylistModel>> playlists = co_await std::move(request);
  if (const auto failure = playlists.failure())
    throw std::runtime_error(failure->message.toStdString());
  co_return playlists.value();
}

void Playlists::_changed(const QString& playlistId)
{
  if (!mounted())
    return;
  // The list last: invalidating it ends this holder's generation and its Ref.
  if (!playlistId.isEmpty())
    ref().invalidate(playlistDetailProvider(playlistId));
  ref().invalidate(playlistsProvider);
}

QCoro::Task<PlaylistCreated> Playlists::create(QString name)
{
  auto alive = keepAlive();
  PlaylistCall<PlaylistModel> call = [name](PlaylistsRepository& playlists, QString token) { return playlists.create(token, name); };
  auto request = withSession(ref(), call);
  const Outcome<PlaylistModel> created = co_await std::move(request);
  if (!created.isSuccess())
    co_return PlaylistCreated{errorOf(created), std::nullopt};
  _changed({});
  co_return PlaylistCreated{std::nullopt, created.value()};
}

QCoro::Task<std::optional<QString>> Playlists::rename(QString playlistId, QString name)
{
  auto alive = keepAlive();
  PlaylistCall<PlaylistModel> call = [playlistId, name](PlaylistsRepository& playlists, QString token) {
    return playlists.rename(token, playlistId, name);
  };
  auto request = withSession(ref(), call);
  const Outcome<PlaylistModel> renamed = co_await std::move(request);
  if (renamed.isSuccess())
    _changed(playlistId);
  co_return errorOf(renamed);
}

QCoro::Task<std::optional<QString>> Playlists::remove(QString playlistId)
{
  auto alive = keepAlive();
  PlaylistCall<void> call = [playlistId](PlaylistsRepository& playlists, QString token) { return playlists.remove(token, playlistId); };
  auto request = withSession(ref(), call);
  const Outcome<void> removed = co_await std::move(request);
  // The deleted playlist's own cell stays as it was: its screen is closing.
  if (removed.isSuccess())
    _changed({});
  co_return errorOf(removed);
}

QCoro::Task<PlaylistShared> Playlists::share(QString playlistId)
{
  auto alive = keepAlive();
  PlaylistCall<QString> call = [playlistId](PlaylistsRepository& playlists, QString token) { return playlists.share(token, playlistId); };
  auto request = withSession(ref(), call);
  const Outcome<QString> shared = co_await std::move(request);
  if (!shared.isSuccess())
    co_return PlaylistShared{errorOf(shared), std::nullopt};
  _changed(playlistId);
  co_return PlaylistShared{std::nullopt, shared.value()};
}

QCoro::Task<std::optional<QString>> Playlists::stopSharing(QString playlistId)
{
  auto alive = keepAlive();
  PlaylistCall<void> call = [playlistId](PlaylistsRepository& playlists, QString token) { return playlists.unshare(token, playlistId); };
  auto request = withSession(ref(), call);
  const Outcome<void> stopped = co_await std::move(request);
  if (stopped.isSuccess())
    _changed(playlistId);
  co_return errorOf(stopped);
}

QCoro::Task<std::optional<QString>> Playlists::addSong(QString playlistId, QString songId)
{
  auto alive = keepAlive();
  PlaylistCall<void> call = [playlistId, songId](PlaylistsRepository& playlists, QString token) {
    return playlists.addSong(token, playlistId, songId);
  };
  auto request = withSession(ref(), call);
  const Outcome<void> added = co_await std::move(request);
  if (added.isSuccess())
    _changed(playlistId);
  co_return errorOf(added);
}

QCoro::Task<std::optional<QString>> Playlists::removeSong(QString playlistId, QString songId)
{
  auto alive = keepAlive();
  PlaylistCall<void> call = [playlistId, songId](PlaylistsRepository& playlists, QString token) {
    return playlists.removeSong(token, playlistId, songId);
  };
  auto request = withSession(ref(), call);
  const Outcome<void> removed = co_await std::move(request);
  if (removed.isSuccess())
    _changed(playlistId);
  co_return errorOf(removed);
}

void Playlists::refreshAll()
{
  if (mounted())
    refreshPlaylists(ref());
}

}  // namespace orvane
