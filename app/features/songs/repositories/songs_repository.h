#pragma once

#include "features/songs/model/song_changes.h"
#include "features/songs/model/song_page.h"
#include "features/songs/model/song_scope.h"

#include "core/failure/outcome.h"
#include "core/network/api_client.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

namespace orvane {

// The client of the server's songs interface under "/song". Every operation is given the session
// token by its caller and returns an Outcome; none throws.
class SongsRepository {
public:
  static constexpr int pageSize = 20;

  explicit SongsRepository(Clock& clock) : api_(clock) {}

  QCoro::Task<Outcome<SongPage>> getSongs(std::optional<QString> cursor, QString query, SongScope scope, QString token);
  // The song's lyrics, or none when it has none.
  QCoro::Task<Outcome<std::optional<QString>>> getLyrics(QString songId, QString token);
  QCoro::Task<Outcome<void>> setFavorite(bool favorite, QString songId, QString token);
  // The song's public link.
  QCoro::Task<Outcome<QString>> shareSong(QString songId, QString token);
  QCoro::Task<Outcome<void>> unshareSong(QString songId, QString token);
  // Sends only the changed fields; gives the changed song.
  QCoro::Task<Outcome<SongModel>> updateSong(QString songId, QString token, SongChanges changes);
  QCoro::Task<Outcome<void>> deleteSong(QString songId, QString token);

private:
  ApiClient api_;
};

inline const state::ValueCell<SongsRepository> songsRepositoryProvider{
    QStringLiteral("songsRepositoryProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref) { return std::make_shared<SongsRepository>(*ref.read(state::clockProvider)); }};

}  // namespace orvane
