#pragma once

#include "features/songs/viewmodel/song_list.h"
#include "features/songs/viewmodel/song_list_model.h"

#include "features/songs/model/song_scope.h"

#include "core/view/view_model.h"

#include <QColor>

#include <memory>
#include <optional>

namespace orvane {

struct SongModel;
class TimerHandle;

// The songs screen of one scope: the search text (taken 350 ms after the last keystroke), the
// list of that text with its pages, favourites applied at once, what plays, and the actions of
// its rows. The home and library screens are its two scopes.
class SongsScreenViewModel : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool library READ library CONSTANT)
  Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
  Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
  // True from a refresh of the shown list until its first page is back (or failed).
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY listChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
  // With songs saved on this device, a failed list offers them.
  Q_PROPERTY(bool savedSongsOffered READ savedSongsOffered NOTIFY listChanged)
  Q_PROPERTY(SongListModel* songs READ songs CONSTANT)
  Q_PROPERTY(SongListModel* recentlyPlayed READ recentlyPlayed CONSTANT)
  Q_PROPERTY(bool homeLayout READ homeLayout NOTIFY listChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY listChanged)
  Q_PROPERTY(QString loadMoreError READ loadMoreError NOTIFY listChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
  Q_PROPERTY(bool uploadRowShown READ uploadRowShown NOTIFY listChanged)
  Q_PROPERTY(QString shownSongId READ shownSongId NOTIFY shownSongChanged)
  Q_PROPERTY(QVariant shownSong READ shownSong NOTIFY shownSongChanged)
  // The colour behind Home while a song is current; transparent otherwise.
  Q_PROPERTY(QColor backdropColor READ backdropColor NOTIFY statusChanged)
  Q_PROPERTY(int statusVersion READ statusVersion NOTIFY statusChanged)
  Q_PROPERTY(bool wide MEMBER wide_ NOTIFY wideChanged)
public:
  static constexpr Milliseconds searchDelay{350};

  SongsScreenViewModel(SongScope scope, QObject* parent);

  QString title() const;
  bool library() const { return scope_ == SongScope::favorites; }
  QString searchText();
  QString listState();
  QString errorText();
  bool savedSongsOffered();
  SongListModel* songs() { return &songs_; }
  SongListModel* recentlyPlayed() { return &recentlyPlayed_; }
  bool homeLayout();
  bool hasMore();
  QString loadMoreError();
  // What the list area says when no song is visible: the no-match text for a search, else the
  // scope's own text.
  QString emptyText();
  bool uploadRowShown();
  QString shownSongId();
  // The selected song, or the current one when none is selected; invalid when there is neither.
  QVariant shownSong();
  QColor backdropColor();
  int statusVersion() const { return statusVersion_; }

  // 0 stopped, 1 playing, 2 waiting (loading or buffering while asked to play).
  Q_INVOKABLE int statusOf(const QString& songId);
  Q_INVOKABLE bool isFavorite(int row);
  // The song of a row, for its menu.
  Q_INVOKABLE QVariant songAt(int row) const;

  // Each keystroke; the search runs once the typing pauses.
  Q_INVOKABLE void typeSearch(const QString& text);
  // The search key, and the clear button: at once.
  Q_INVOKABLE void submitSearch(const QString& text);

  Q_INVOKABLE void playSong(int row);
  Q_INVOKABLE void openSong(int row);
  Q_INVOKABLE void openRecentlyPlayed(int row);
  Q_INVOKABLE void toggleFavorite(int row);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void openDownloads();
  Q_INVOKABLE void refreshAll();
  // Pull-down, F5 and Ctrl+R: the shown list alone loads again.
  Q_INVOKABLE void refresh();
  bool refreshing() const { return refreshing_; }

Q_SIGNALS:
  void searchTextChanged();
  void listChanged();
  void shownSongChanged();
  void statusChanged();
  void wideChanged();

protected:
  void onAttached() override;

private:
  // The list of the present search text, and its state.
  SongListKey _listKey();
  state::Loadable<SongListState> _list();
  void _watchList();
  void _updateSongs();
  void _open(const SongModel& song);
  void _play(const SongModel& song, const QList<SongModel>& list);
  std::optional<SongModel> _songAt(int row) const;

  const SongScope scope_;
  SongListModel songs_;
  SongListModel recentlyPlayed_;
  bool refreshing_ = false;
  std::unique_ptr<state::Consumer> listWatch_;  // replaced with the search text
  std::unique_ptr<TimerHandle> searchTimer_;
  int statusVersion_ = 0;
  bool wide_ = false;
  bool savedSongsOffered_ = false;  // as last announced
};

class HomeViewModel : public SongsScreenViewModel {
  Q_OBJECT
  QML_ELEMENT
public:
  explicit HomeViewModel(QObject* parent = nullptr) : SongsScreenViewModel(SongScope::all, parent) {}
};

class LibraryViewModel : public SongsScreenViewModel {
  Q_OBJECT
  QML_ELEMENT
public:
  explicit LibraryViewModel(QObject* parent = nullptr) : SongsScreenViewModel(SongScope::favorites, parent) {}
};

}  // namespace orvane
