/*
 * Edits, deletes, shares and stops sharing songs through the songs repository, with the token
 * supplied by authorized, then brings every other copy of the song in line. edit and remove take a
 * SessionMark before the request and stop after it if the session changed, so a late reply never
 * touches the next user's state. After that they update recently played, call each registered
 * SongChangeListener, adjust the selected song of both scopes and invalidate every song list.
 * share and stopSharing only invalidate the lists.
 */
#include "song_actions.h"

#include "recently_played.h"
#include "song_change_listeners.h"
#include "song_list.h"
#include "song_lyrics.h"

#include "features/auth/repositories/authorized.h"
#include "features/auth/viewmodel/session_bound.h"
#include "features/songs/repositories/songs_repository.h"

namespace orvane {

namespace {

std::optional<QString> messageOf(const std::optional<AppFailure>& failure)
{
  // Turns a failure into just its message, or none when there was no failure.
  return failure ? std::optional<QString>(failure->message) : std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QString>> SongActions::edit(SongModel song, SongChanges changes)
{
  // The local copy of the shared pointer keeps the Ref alive across the awaits, even if this
  // SongActions object goes away meanwhile.
  auto ref = ref_;
  auto songs = ref->read(songsRepositoryProvider);
  const SessionMark session(*ref);
  // The lambda captures by reference; song and changes live in the coroutine frame, so they
  // outlast the await.
  const Outcome<SongModel> outcome = co_await authorized<SongModel>(
      *ref, [&](QString token) { return songs->updateSong(song.id, token, changes); });
  if (!outcome.isSuccess())
    co_return messageOf(outcome.failure());
  // The copies now held are another user's.
  if (!session.stillCurrent(*ref))
    co_return std::nullopt;
  const SongModel changed = outcome.value();
  ref->readHolder(recentlyPlayedProvider)->replace(changed);
  const auto listeners = ref->read(songChangeListenersProvider);
  // Listeners get the edited record one after another; edited returns nothing, so nothing they
  // start is awaited.
  for (const SongChangeListener& listener : listeners->all())
    listener.edited(*ref, changed);
  for (const SongScope scope : {SongScope::all, SongScope::favorites}) {
    auto selected = ref->readHolder(selectedSongProvider(scope));
    // Only a screen whose selected song is this song gets the new record; other selections stay as
    // they are.
    if (const auto current = selected->state(); current && current->sameSong(changed))
      selected->setState(changed);
  }
  ref->invalidateAll(songListProvider);
  // The song's cached lyrics load again, since the edit may have changed them.
  ref->invalidate(songLyricsProvider(song.id));
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SongActions::remove(SongModel song)
{
  auto ref = ref_;
  auto songs = ref->read(songsRepositoryProvider);
  const SessionMark session(*ref);
  const Outcome<void> outcome = co_await authorized<void>(*ref, [&](QString token) { return songs->deleteSong(song.id, token); });
  if (!outcome.isSuccess())
    co_return messageOf(outcome.failure());
  if (!session.stillCurrent(*ref))
    co_return std::nullopt;
  ref->readHolder(recentlyPlayedProvider)->remove(song.id);
  const auto listeners = ref->read(songChangeListenersProvider);
  for (const SongChangeListener& listener : listeners->all()) {
    // Each listener's deletion finishes before the next one starts, in registration order.
    auto forgetting = listener.deleted(ref, song.id);
    co_await std::move(forgetting);
  }
  for (const SongScope scope : {SongScope::all, SongScope::favorites}) {
    const auto selected = ref->read(selectedSongProvider(scope));
    // A deleted song cannot be kept selected, so the selection cell is rebuilt, which empties it.
    if (selected && selected->sameSong(song))
      ref->invalidate(selectedSongProvider(scope));
  }
  ref->invalidateAll(songListProvider);
  co_return std::nullopt;
}

QCoro::Task<ShareResult> SongActions::share(SongModel song)
{
  auto ref = ref_;
  auto songs = ref->read(songsRepositoryProvider);
  const Outcome<QString> outcome = co_await authorized<QString>(*ref, [&](QString token) { return songs->shareSong(song.id, token); });
  if (!outcome.isSuccess())
    co_return ShareResult{messageOf(outcome.failure()), std::nullopt};
  // The lists load again after a share so they show the server's current records.
  ref->invalidateAll(songListProvider);
  co_return ShareResult{std::nullopt, outcome.value()};
}

QCoro::Task<std::optional<QString>> SongActions::stopSharing(SongModel song)
{
  auto ref = ref_;
  auto songs = ref->read(songsRepositoryProvider);
  const Outcome<void> outcome = co_await authorized<void>(*ref, [&](QString token) { return songs->unshareSong(song.id, token); });
  if (!outcome.isSuccess())
    co_return messageOf(outcome.failure());
  ref->invalidateAll(songListProvider);
  co_return std::nullopt;
}

}  // namespace orvane
