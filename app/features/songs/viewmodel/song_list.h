#pragma once

#include "features/songs/model/song_page.h"
#include "features/songs/model/song_scope.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include "core/state/state.h"

#include <optional>

namespace orvane {

// One loaded song list: every page so far, in server order.
struct SongListState {
  QList<SongModel> items;
  std::optional<QString> nextCursor;
  bool loadingMore = false;
  std::optional<QString> loadMoreError;

  // Keeps items and cursor; the previous load-more error is never carried over.
  SongListState copyWith(bool loadingMoreNow, std::optional<QString> newLoadMoreError = std::nullopt,
                         bool clearLoadMoreError = false) const;
};

// The key of a song list: the search text and the scope, compared together.
struct SongListKey {
  QString query;
  SongScope scope = SongScope::all;

  bool operator==(const SongListKey&) const = default;
  bool operator<(const SongListKey& other) const
  {
    return std::tie(query, scope) < std::tie(other.query, other.scope);
  }
};

// A paged song list for one search text and scope, loaded again for each session: another user
// sees other songs. A rebuild makes a new holder, so an older loadMore learns from mounted() that
// its page belongs to a list that is gone.
class SongList : public state::AsyncHolder<SongListState, SongListKey> {
public:
  QCoro::Task<SongListState> build() override;
  // Appends the next page; does nothing without a further page, while one is loading, or while
  // the list loads again.
  QCoro::Task<> loadMore();

private:
  // One page; throws std::runtime_error with the failure's message.
  QCoro::Task<SongPage> _fetch(std::optional<QString> cursor);
};

// The search text of a scope's screen; the next user starts without it.
class SearchQuery : public state::Holder<QString, SongScope> {
public:
  QString build() override
  {
    ref().watch(currentUserProvider);
    return {};
  }
};

// The song selected in a scope's screen; the next user starts without it. Songs have no value
// equality, so every replacement is announced.
class SelectedSong : public state::Holder<std::optional<SongModel>, SongScope> {
public:
  std::optional<SongModel> build() override
  {
    ref().watch(currentUserProvider);
    return std::nullopt;
  }
};

inline const state::AsyncHolderCell<SongList> songListProvider{QStringLiteral("songListProvider"),
                                                               state::Lifetime::Dropped};
inline const state::HolderCell<SearchQuery> searchQueryProvider{QStringLiteral("searchQueryProvider"),
                                                                state::Lifetime::Dropped};
inline const state::HolderCell<SelectedSong> selectedSongProvider{QStringLiteral("selectedSongProvider"),
                                                                  state::Lifetime::Dropped};

}  // namespace orvane
