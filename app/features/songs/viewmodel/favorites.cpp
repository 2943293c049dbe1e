/*
 * Keeps the favourite marks changed during this run, by song id, on top of each record's own
 * isFavorite. toggle flips the mark before the server is asked, puts it back on failure, and after
 * success makes the favourites list under its current search text load again.
 */
#include "favorites.h"

#include "song_list.h"

#include "features/auth/repositories/auth_local_repository.h"
#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/songs/repositories/songs_repository.h"

namespace orvane {

QHash<QString, bool> Favorites::build()
{
  // Watching the user rebuilds the holder, and so empties the marks, when the user changes.
  ref().watch(currentUserProvider);
  return {};
}

// A mark set in this run wins; otherwise the record's own flag counts.
bool Favorites::isFavorite(const SongModel& song) const { return state().value(song.id, song.isFavorite); }

QCoro::Task<std::optional<QString>> Favorites::toggle(SongModel song)
{
  auto alive = keepAlive();
  // A repeat toggle while the first is still on its way reports no failure and leaves the mark as
  // the first toggle set it.
  if (onTheirWay_.contains(song.id))
    co_return std::nullopt;
  onTheirWay_.insert(song.id);
  const bool favorite = !isFavorite(song);
  QHash<QString, bool> marks = state();
  marks.insert(song.id, favorite);
  setState(marks);

  std::optional<QString> failure;
  const auto token = ref().read(authLocalRepositoryProvider)->token();
  if (!token) {
    failure = QStringLiteral("You are not logged in.");
  } else {
    // An unauthorized answer here leaves the session alone: only the mark failed.
    auto songs = ref().read(songsRepositoryProvider);
    const Outcome<void> outcome = co_await songs->setFavorite(favorite, song.id, *token);
    if (const auto error = outcome.failure())
      failure = error->message;
  }
  onTheirWay_.remove(song.id);
  // When the holder was rebuilt during the request, its marks are a new user's, so nothing is
  // restored; the failure is still returned.
  if (!mounted())
    co_return failure;
  if (failure) {
    QHash<QString, bool> restored = state();
    restored.insert(song.id, !favorite);
    setState(restored);
    co_return failure;
  }
  const QString favoritesQuery = ref().read(searchQueryProvider(SongScope::favorites));
  // Only the favourites list with the search text now shown loads again, so the song appears in it
  // or drops out.
  ref().invalidate(songListProvider(SongListKey{favoritesQuery, SongScope::favorites}));
  co_return std::nullopt;
}

}  // namespace orvane
