/*
 * Loads a song list page by page for one search text and scope. build fetches the first page and
 * watches the current user, so a new session loads the list again. loadMore appends the page at
 * the stored cursor, skipping songs already in the list. _fetch turns a failed Outcome into a
 * std::runtime_error, which loadMore catches and stores in loadMoreError.
 */
#include "song_list.h"

#include "features/auth/repositories/authorized.h"
#include "features/songs/repositories/songs_repository.h"

#include <QSet>

#include <stdexcept>

namespace orvane {

SongListState SongListState::copyWith(bool loadingMoreNow, std::optional<QString> newLoadMoreError,
                                      bool clearLoadMoreError) const
{
  SongListState next = *this;
  next.loadingMore = loadingMoreNow;
  // The clear flag wins over a new error: copyWith(true, none, true) clears the error, and
  // copyWith(false, message) sets it.
  next.loadMoreError = clearLoadMoreError ? std::nullopt : std::move(newLoadMoreError);
  return next;
}

QCoro::Task<SongPage> SongList::_fetch(std::optional<QString> cursor)
{
  auto alive = keepAlive();
  auto songs = ref().read(songsRepositoryProvider);
  // The list's key is captured by value, so the request keeps its query and scope even if the
  // holder goes away.
  std::function<QCoro::Task<Outcome<SongPage>>(QString)> getPage = [songs, cursor, key = key()](QString token) {
    return songs->getSongs(cursor, key.query, key.scope, token);
  };
  auto request = authorized(ref(), getPage);
  const Outcome<SongPage> page = co_await std::move(request);
  if (const auto failure = page.failure())
    throw std::runtime_error(failure->message.toStdString());
  co_return page.value();
}

QCoro::Task<SongListState> SongList::build()
{
  auto alive = keepAlive();
  ref().watch(currentUserProvider);
  const SongPage first = co_await _fetch(std::nullopt);
  co_return SongListState{first.items, first.nextCursor};
}

QCoro::Task<> SongList::loadMore()
{
  auto alive = keepAlive();
  // While the list loads again, the pages on screen are the old ones: a page after them would
  // bring back songs the new first page no longer has.
  if (state().isLoading())
    co_return;
  const auto current = state().valueOrNone();
  if (!current || !current->nextCursor || current->loadingMore)
    co_return;
  // loadingMore is set before the await, so a second call during the fetch stops at the check
  // above.
  setState(state::Loadable<SongListState>::data(current->copyWith(true, std::nullopt, true)));

  std::optional<SongPage> page;
  QString failure;
  try {
    page = co_await _fetch(current->nextCursor);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // A page of a list that was rebuilt meanwhile belongs to its previous life.
  if (!mounted())
    co_return;
  if (!page) {
    // Built from the state as it was before loading: items and cursor unchanged, loadingMore off,
    // and the failure's message kept for retrying.
    setState(state::Loadable<SongListState>::data(current->copyWith(false, failure)));
    co_return;
  }
  // Songs that moved between pages are not shown twice: with a, b listed and a page of b, c, the
  // list becomes a, b, c and takes the new page's cursor.
  QSet<QString> known;
  for (const SongModel& song : current->items)
    known.insert(song.id);
  SongListState next{current->items, page->nextCursor};
  for (const SongModel& song : page->items) {
    if (!known.contains(song.id))
      next.items.append(song);
  }
  setState(state::Loadable<SongListState>::data(std::move(next)));
}

}  // namespace orvane
