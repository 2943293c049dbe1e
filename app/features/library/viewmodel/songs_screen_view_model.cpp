/*
 * Drives one songs screen from shared state cells. onAttached watches the search text, favourites,
 * downloads, selection and player, and each change either rebuilds the visible rows or emits the
 * signal whose properties QML reads again. The list for the present search text and scope is
 * followed through its own consumer, listWatch_, which _watchList replaces whenever the search
 * text changes, so only one list is followed at a time. _updateSongs copies that list's items into
 * songs_ with favourite marks applied. Row actions look songs up by row in songs_ and write to the
 * selected-song, queue, favourites and list cells.
 */
#include "songs_screen_view_model.h"

#include "features/downloads/viewmodel/downloads.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_and_say.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/player_streams.h"
#include "features/songs/viewmodel/favorite_toggle.h"
#include "features/songs/viewmodel/favorites.h"
#include "features/songs/viewmodel/recently_played.h"
#include "features/songs/viewmodel/song_list.h"

#include "core/router/app_router_provider.h"
#include "core/time/clock.h"

namespace orvane {

SongsScreenViewModel::SongsScreenViewModel(SongScope scope, QObject* parent) : ViewModel(parent), scope_(scope)
{
  // Members: QML must never take them over.
  QQmlEngine::setObjectOwnership(&songs_, QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(&recentlyPlayed_, QQmlEngine::CppOwnership);
}

void SongsScreenViewModel::onAttached()
{
  // A new search text gives a new list key, so _watchList moves the watch from the old list to the
  // new one.
  cells().watch(searchQueryProvider(scope_), [this] {
    Q_EMIT searchTextChanged();
    _watchList();
  });
  // Favourite marks are merged in _updateSongs, so any change to them rebuilds the rows; in the
  // favorites scope this also drops songs that were just un-marked.
  cells().watch(favoritesProvider, [this] { _updateSongs(); });
  // Downloads change with every progress report; the list only cares whether any song is saved.
  savedSongsOffered_ = savedSongsOffered();
  cells().watch(downloadsProvider, [this] {
    // Only a change between none saved and some saved is announced. Since the value differs from
    // the cached one, negating the cached flag makes it equal to the new value.
    if (savedSongsOffered() != savedSongsOffered_) {
      savedSongsOffered_ = !savedSongsOffered_;
      Q_EMIT listChanged();
    }
  });
  cells().watch(selectedSongProvider(scope_), [this] { Q_EMIT shownSongChanged(); });
  // The counter changes on every current-song or player change, so a binding that reads
  // statusVersion is evaluated again and calls statusOf again. shownSong falls back to the current
  // song, so it may change too.
  const auto statusChanged = [this] {
    ++statusVersion_;
    Q_EMIT this->statusChanged();
    Q_EMIT shownSongChanged();
  };
  cells().watch(currentSongProvider, statusChanged);
  cells().watch(playerStateProvider, statusChanged);
  // Only the all scope follows recently played; the favorites scope keeps the empty list set
  // below.
  if (scope_ == SongScope::all)
    cells().watch(recentlyPlayedProvider, [this] { recentlyPlayed_.setSongs(cells().read(recentlyPlayedProvider)); });
  recentlyPlayed_.setSongs(scope_ == SongScope::all ? cells().read(recentlyPlayedProvider) : QList<SongModel>());

  // The song that starts playing becomes the shown one.
  cells().listen(currentSongProvider, [this](const auto&, const std::optional<SongModel>& next) {
    // A stop, with no next song, leaves the selection as it is.
    if (next)
      cells().readHolder(selectedSongProvider(scope_))->setState(next);
  });
  // Starts following the list of the present search text and fills songs_ from it.
  _watchList();
}

void SongsScreenViewModel::_watchList()
{
  // A list of another search text is no longer watched here, so it can go.
  refreshing_ = false;
  // A new consumer for the new key. Assigning it to listWatch_ destroys the previous consumer and,
  // with it, the watch on the old key.
  auto watch = std::make_unique<state::Consumer>(cells().container());
  watch->watch(songListProvider(_listKey()), [this] { _updateSongs(); });
  listWatch_ = std::move(watch);
  // Fills the rows at once from whatever the new list already holds, without waiting for its first
  // change.
  _updateSongs();
}

void SongsScreenViewModel::_updateSongs()
{
  // Nothing is shown until _watchList has created the list consumer.
  if (!listWatch_)
    return;
  // A refresh ends once the rebuilt list stops loading, whether it brought data or an error.
  if (refreshing_ && !_list().isLoading())
    refreshing_ = false;
  const auto list = _list().valueOrNone();
  QList<SongModel> visible;
  if (list) {
    const auto marks = cells().read(favoritesProvider);
    for (SongModel song : list->items) {
      // The favourites cell overrides the mark the list came with, and songs it has no entry for
      // keep their own. For example, if the list says false and the favourites map says true, the
      // row shows as a favourite.
      song.isFavorite = marks.value(song.id, song.isFavorite);
      // A song the user has just un-marked leaves the library at once.
      if (scope_ == SongScope::favorites && !song.isFavorite)
        continue;
      visible << song;
    }
  }
  songs_.setSongs(visible);
  Q_EMIT listChanged();
}

SongListKey SongsScreenViewModel::_listKey() { return SongListKey{searchText(), scope_}; }

state::Loadable<SongListState> SongsScreenViewModel::_list() { return cells().read(songListProvider(_listKey())); }

QString SongsScreenViewModel::title() const
{
  return scope_ == SongScope::all ? QStringLiteral("Songs") : QStringLiteral("Library");
}

QString SongsScreenViewModel::searchText() { return cells().read(searchQueryProvider(scope_)); }

// Gives one of three strings: "data" whenever the list has a value, even while it reloads or
// reports an error; "loading" when it has neither a value nor an error message; "error" otherwise.
QString SongsScreenViewModel::listState()
{
  const auto list = _list();
  // Data stays on screen while a rebuilt list loads again.
  if (list.valueOrNone())
    return QStringLiteral("data");
  // A first page that failed is said at once, with "Open downloads" for an offline user; the
  // retries go on behind it and bring the list when one succeeds.
  return list.errorMessage().isEmpty() ? QStringLiteral("loading") : QStringLiteral("error");
}

QString SongsScreenViewModel::errorText()
{
  return _list().errorMessage();
}

// False for the library, for any search text, and for an empty list.
bool SongsScreenViewModel::homeLayout()
{
  return scope_ == SongScope::all && searchText().isEmpty() && songs_.rowCount() > 0;
}

// The list has further pages while it holds a next cursor; a list with no value yet has none.
bool SongsScreenViewModel::hasMore()
{
  const auto list = _list().valueOrNone();
  return list && list->nextCursor.has_value();
}

QString SongsScreenViewModel::loadMoreError()
{
  const auto list = _list().valueOrNone();
  return list && list->loadMoreError ? *list->loadMoreError : QString();
}

QString SongsScreenViewModel::emptyText()
{
  if (const QString text = searchText(); !text.isEmpty())
    return QStringLiteral("No songs match \"%1\".").arg(text);
  return scope_ == SongScope::all ? QStringLiteral("No songs yet. Upload one!")
                                  : QStringLiteral("No favorites yet. Tap the heart on a song to add it here.");
}

// For example, a library search with no match has 0 rows and a non-empty text, so no upload row is
// shown; a library with no search shows it even when empty.
bool SongsScreenViewModel::uploadRowShown()
{
  // The library offers the upload at the end of its last page, and when it has no favourites.
  return scope_ == SongScope::favorites && !hasMore() && (songs_.rowCount() > 0 || searchText().isEmpty());
}

QVariant SongsScreenViewModel::shownSong()
{
  if (const auto selected = cells().read(selectedSongProvider(scope_)))
    return QVariant::fromValue(*selected);
  if (const auto current = cells().read(currentSongProvider))
    return QVariant::fromValue(*current);
  return {};
}

QString SongsScreenViewModel::shownSongId()
{
  const QVariant shown = shownSong();
  return shown.isValid() ? shown.value<SongModel>().id : QString();
}

QColor SongsScreenViewModel::backdropColor()
{
  const auto current = cells().read(currentSongProvider);
  return scope_ == SongScope::all && current ? current->color : QColor(Qt::transparent);
}

// Until the player state has a value, every song reads as stopped.
int SongsScreenViewModel::statusOf(const QString& songId)
{
  const auto player = cells().read(playerStateProvider).valueOrNone();
  if (!player)
    return static_cast<int>(PlayStatus::stopped);
  return static_cast<int>(playStatusOf(cells().read(currentSongProvider), songId, *player));
}

bool SongsScreenViewModel::isFavorite(int row)
{
  const auto song = _songAt(row);
  return song && song->isFavorite;
}

QVariant SongsScreenViewModel::songAt(int row) const
{
  const auto song = _songAt(row);
  return song ? QVariant::fromValue(*song) : QVariant();
}

// The text is captured by value, so the search runs on what was typed when this timer started.
// Storing the new handle in searchTimer_ drops the handle from the previous keystroke.
void SongsScreenViewModel::typeSearch(const QString& text)
{
  searchTimer_ = cells().read(state::clockProvider)->startTimer(searchDelay, [this, text] { submitSearch(text); });
}

void SongsScreenViewModel::submitSearch(const QString& text)
{
  // Drops the pending typed-search timer's handle before the text is set.
  searchTimer_.reset();
  // The text is trimmed, so leading or trailing spaces give the same list key as the text without
  // them.
  cells().readHolder(searchQueryProvider(scope_))->setState(text.trimmed());
}

std::optional<SongModel> SongsScreenViewModel::_songAt(int row) const
{
  // A row outside the visible list, such as -1 or a stale index, gives no song, and each row
  // action then does nothing.
  if (row < 0 || row >= songs_.songs().size())
    return std::nullopt;
  return songs_.songs()[row];
}

void SongsScreenViewModel::playSong(int row)
{
  if (const auto song = _songAt(row))
    _play(*song, songs_.songs());
}

void SongsScreenViewModel::_play(const SongModel& song, const QList<SongModel>& list)
{
  // The played song also becomes the selected one. The queue is the visible list at this moment,
  // so in the library it holds favourites only.
  cells().readHolder(selectedSongProvider(scope_))->setState(song);
  cells().readHolder(playQueueProvider)->setQueue(list);
  playAndSay(*this, cells().readHolder(currentSongProvider)->playOrToggle(song));
}

void SongsScreenViewModel::openSong(int row)
{
  if (const auto song = _songAt(row))
    _open(*song);
}

void SongsScreenViewModel::openRecentlyPlayed(int row)
{
  const QList<SongModel>& recent = recentlyPlayed_.songs();
  if (row >= 0 && row < recent.size())
    _open(recent[row]);
}

void SongsScreenViewModel::_open(const SongModel& song)
{
  // A wide window shows the song beside the list by selecting it; a narrow one pushes the player
  // route with the song as its argument.
  if (wide_)
    cells().readHolder(selectedSongProvider(scope_))->setState(song);
  else
    cells().read(appRouterProvider)->push(QStringLiteral("/player"), QVariant::fromValue(song));
}

void SongsScreenViewModel::toggleFavorite(int row)
{
  if (const auto song = _songAt(row))
    toggleFavoriteOn(*this, cells().readHolder(favoritesProvider), *song);
}

void SongsScreenViewModel::loadMore()
{
  cells().readHolder(songListProvider(_listKey()))->loadMore();
}

// retry rebuilds only the list of the present key, while refreshAll invalidates songListProvider
// for every key, covering each search text and scope.
void SongsScreenViewModel::retry() { cells().invalidate(songListProvider(_listKey())); }

void SongsScreenViewModel::refreshAll() { cells().invalidateAll(songListProvider); }

void SongsScreenViewModel::refresh()
{
  // Set first: the rebuild reports its loading state at once.
  refreshing_ = true;
  // Right after the invalidate, _updateSongs emits listChanged. refreshing_ stays true unless the
  // rebuilt list is already done loading.
  cells().invalidate(songListProvider(_listKey()));
  _updateSongs();
}

// True when the downloads state lists any item, whatever its progress.
bool SongsScreenViewModel::savedSongsOffered() { return !cells().read(downloadsProvider).items.isEmpty(); }

void SongsScreenViewModel::openDownloads() { cells().read(appRouterProvider)->go(QStringLiteral("/library/downloads")); }

}  // namespace orvane
