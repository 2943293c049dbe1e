#pragma once

#include "features/playlists/model/playlist_model.h"

#include "core/failure/outcome.h"
#include "core/state/state.h"

#include <functional>
#include <optional>

namespace orvane {

class PlaylistsRepository;

template <class T>
using PlaylistCall = std::function<QCoro::Task<Outcome<T>>(PlaylistsRepository& playlists, QString token)>;

struct PlaylistCreated {
  std::optional<QString> error;
  std::optional<PlaylistModel> playlist;
};

struct PlaylistShared {
  std::optional<QString> error;
  std::optional<QString> url;
};

// The account's playlists. Every change goes to the server first; its success makes the affected
// cells load again, so screens show the server's state. Failures come back as their message.
class Playlists : public state::AsyncHolder<QList<PlaylistModel>> {
public:
  QCoro::Task<QList<PlaylistModel>> build() override;

  QCoro::Task<PlaylistCreated> create(QString name);
  QCoro::Task<std::optional<QString>> rename(QString playlistId, QString name);
  QCoro::Task<std::optional<QString>> remove(QString playlistId);
  QCoro::Task<PlaylistShared> share(QString playlistId);
  QCoro::Task<std::optional<QString>> stopSharing(QString playlistId);
  QCoro::Task<std::optional<QString>> addSong(QString playlistId, QString songId);
  QCoro::Task<std::optional<QString>> removeSong(QString playlistId, QString songId);
  // The list and every open playlist load again (a song in them changed); no server call here.
  void refreshAll();

private:
  // One call with the session's token.
  template <class T>
  QCoro::Task<Outcome<T>> _call(PlaylistCall<T> call);
  // A change: on success the list, and the playlist's own cell when an id is given, load again.
  template <class T>
  QCoro::Task<Outcome<T>> _change(QString playlistId, PlaylistCall<T> call);
  static void _changed(state::Container& cells, const QString& playlistId);
};

inline const state::AsyncHolderCell<Playlists> playlistsProvider{QStringLiteral("playlistsProvider"),
                                                                 state::Lifetime::KeptAlive};

// One playlist with its songs, while a screen shows it.
extern const state::FutureCell<PlaylistDetail, QString> playlistDetailProvider;

// What refreshAll does, for callers that must not start the list cell themselves.
void refreshPlaylists(state::Ref& ref);

}  // namespace orvane
