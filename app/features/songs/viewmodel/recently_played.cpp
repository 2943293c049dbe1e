#include "recently_played.h"

#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/songs/repositories/songs_local_repository.h"

#include "core/constants/server_constats.h"
#include "core/utils/diagnostics.h"

namespace orvane {

QList<SongModel> RecentlyPlayed::build()
{
  const auto user = ref().watch(currentUserProvider).valueOrNone();
  if (!user || !*user)
    return {};
  return ref().read(songsLocalRepositoryProvider)->getRecentlyPlayed(ServerConstats::scopedToServer((*user)->id));
}

std::optional<QString> RecentlyPlayed::_userId()
{
  const auto user = ref().read(currentUserProvider).valueOrNone();
  if (!user || !*user)
    return std::nullopt;
  // Kept per server and account: another server's account of the same id played other songs.
  return ServerConstats::scopedToServer((*user)->id);
}

void RecentlyPlayed::_save(const QList<SongModel>& songs)
{
  setState(songs);
  const auto userId = _userId();
  if (!userId)
    return;
  // A history that cannot be written (a full disk, a read-only home) must not fail the playing,
  // editing or deleting that recorded it; it holds for this run.
  try {
    ref().read(songsLocalRepositoryProvider)->saveRecentlyPlayed(*userId, songs);
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Could not save the recently played songs: "), QString::fromUtf8(error.what()));
  }
}

void RecentlyPlayed::add(const SongModel& song)
{
  if (!_userId())
    return;
  QList<SongModel> songs{song};
  for (const SongModel& entry : state()) {
    if (!entry.sameSong(song) && songs.size() < maxSongs)
      songs << entry;
  }
  _save(songs);
}

void RecentlyPlayed::remove(const QString& songId)
{
  if (!_userId())
    return;
  QList<SongModel> songs = state();
  if (songs.removeIf([&](const SongModel& entry) { return entry.id == songId; }) > 0)
    _save(songs);
}

void RecentlyPlayed::replace(const SongModel& song)
{
  if (!_userId())
    return;
  QList<SongModel> songs = state();
  bool found = false;
  for (SongModel& entry : songs) {
    if (entry.sameSong(song)) {
      entry = song;
      found = true;
    }
  }
  if (found)
    _save(songs);
}

}  // namespace orvane
