#pragma once

#include "features/songs/model/song_changes.h"
#include "features/songs/model/song_page.h"
#include "features/songs/model/song_scope.h"

#include "upload_cancel_token.h"

#include "core/failure/outcome.h"
#include "core/files/picked_file.h"
#include "core/network/api_client.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>

#include <functional>
#include <memory>

namespace orvane {

// How long an upload waits after its nth connection failure in a row (n from 1 to 5).
using RetryDelay = std::function<Milliseconds(int failures)>;
// 2, 4, 8, 15 and 15 seconds.
Milliseconds defaultRetryDelay(int failures);

// One new song for the server. Artist, song name and colour code go as given (the caller trims
// them); the lyrics are trimmed and left out when empty.
struct SongUpload {
  QString artist;
  std::shared_ptr<UploadCancelToken> cancelToken = std::make_shared<UploadCancelToken>();
  QString hexCode;  // six hexadecimal digits
  QString lyrics;
  // Bytes the server holds divided by the file size; none once all audio is sent and the song is
  // being created.
  std::function<void(std::optional<double>)> onProgress;
  PickedFile audio;
  PickedFile thumbnail;
  QString songName;
  QString token;
};

// The client of the server's songs interface under "/song". Every operation is given the session
// token by its caller and returns an Outcome; none throws.
class SongsRepository {
public:
  static constexpr int pageSize = 20;

  explicit SongsRepository(Clock& clock, RetryDelay retryDelay = defaultRetryDelay)
      : clock_(clock), retryDelay_(std::move(retryDelay)), api_(clock)
  {
  }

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
  // Sends the audio in pieces into an upload session, going on from the server's count after a
  // broken connection, then creates the song; gives the created song's JSON object.
  QCoro::Task<Outcome<QJsonObject>> uploadSong(SongUpload upload);

private:
  Clock& clock_;
  RetryDelay retryDelay_;
  ApiClient api_;
};

inline const state::ValueCell<SongsRepository> songsRepositoryProvider{
    QStringLiteral("songsRepositoryProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref) { return std::make_shared<SongsRepository>(*ref.read(state::clockProvider)); }};

}  // namespace orvane
