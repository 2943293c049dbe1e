#pragma once

#include "features/playlists/model/playlist_model.h"

#include "core/failure/outcome.h"
#include "core/network/api_client.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

namespace orvane {

// The client of the server's playlists interface under "/playlists". Every operation is given the
// session token by its caller and returns an Outcome; none throws, a reply that does not decode
// included. Ids go into the path as one percent-encoded segment each.
class PlaylistsRepository {
public:
  explicit PlaylistsRepository(Clock& clock) : api_(clock) {}

  QCoro::Task<Outcome<QList<PlaylistModel>>> list(QString token);
  QCoro::Task<Outcome<PlaylistDetail>> get(QString token, QString playlistId);
  QCoro::Task<Outcome<PlaylistModel>> create(QString token, QString name);
  QCoro::Task<Outcome<PlaylistModel>> rename(QString token, QString playlistId, QString name);
  QCoro::Task<Outcome<void>> remove(QString token, QString playlistId);
  QCoro::Task<Outcome<void>> addSong(QString token, QString playlistId, QString songId);
  QCoro::Task<Outcome<void>> removeSong(QString token, QString playlistId, QString songId);
  // The playlist's public link.
  QCoro::Task<Outcome<QString>> share(QString token, QString playlistId);
  QCoro::Task<Outcome<void>> unshare(QString token, QString playlistId);

private:
  ApiClient api_;
};

inline const state::ValueCell<PlaylistsRepository> playlistsRepositoryProvider{
    QStringLiteral("playlistsRepositoryProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref) { return std::make_shared<PlaylistsRepository>(*ref.read(state::clockProvider)); }};

}  // namespace orvane
