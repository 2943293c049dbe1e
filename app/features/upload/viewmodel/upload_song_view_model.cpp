/*
 * Runs one song upload as a holder cell. build watches the songs repository and the session, and
 * registers a dispose step that cancels the running upload. uploadSong moves the state through
 * loading to data or an error, while feeding the separate progress cell. The cancel token lives in
 * a shared box, so both the dispose step and cancel reach the latest upload.
 */
#include "upload_song_view_model.h"

#include "features/auth/repositories/authorized.h"
#include "features/songs/viewmodel/song_list.h"

#include "core/utils/formatting.h"

namespace orvane {

namespace {

const QString cellName = QStringLiteral("uploadSongViewModelProvider");

void cancelHeld(const std::shared_ptr<UploadCancelToken>& token)
{
  if (token)
    token->cancel();
}

}  // namespace

std::optional<UploadAttempt> UploadSongViewModel::build()
{
  repository_ = ref().watch(songsRepositoryProvider);
  session_ = ref().watch(authLocalRepositoryProvider);
  // Leaving the upload screen drops this cell: the upload stops at its next piece.
  ref().onDispose([token = cancelToken_] { cancelHeld(*token); });
  return std::nullopt;
}

void UploadSongViewModel::cancel() { cancelHeld(*cancelToken_); }

void UploadSongViewModel::setProgress(std::optional<UploadProgress> progress)
{
  if (mounted())
    ref().readHolder(uploadProgressProvider)->set(progress);
}

QCoro::Task<> UploadSongViewModel::uploadSong(QString artist, QString lyrics, PickedFile audio, QColor colour,
                                              PickedFile thumbnail, QString songName)
{
  auto alive = keepAlive();
  if (!session_->token()) {
    setState(UploadAttempt::error(QStringLiteral("You are not logged in."), cellName));
    co_return;
  }
  setState(UploadAttempt::loading());
  *cancelToken_ = std::make_shared<UploadCancelToken>();
  setProgress(UploadProgress{0.0});

  SongUpload upload;
  upload.artist = std::move(artist);
  upload.cancelToken = *cancelToken_;
  upload.hexCode = colorToHex(colour);
  upload.lyrics = std::move(lyrics);
  // Progress goes through setProgress, which checks mounted, so reports that arrive after disposal
  // change nothing.
  upload.onProgress = [this](std::optional<double> fraction) { setProgress(UploadProgress{fraction}); };
  upload.audio = std::move(audio);
  upload.thumbnail = std::move(thumbnail);
  upload.songName = std::move(songName);
  auto uploading = authorized<QJsonObject>(ref(), [repository = repository_, upload](QString token) mutable {
    upload.token = std::move(token);
    return repository->uploadSong(std::move(upload));
  });
  const Outcome<QJsonObject> outcome = co_await std::move(uploading);
  // Once the cell has been disposed, neither the state nor the progress is touched.
  if (!mounted())
    co_return;
  setProgress(std::nullopt);
  if (const auto failure = outcome.failure()) {
    setState(UploadAttempt::error(failure->message, cellName));
    co_return;
  }
  setState(UploadAttempt::data({}));
  // Every song list cell is invalidated so that it is fetched again with the new song.
  ref().invalidateAll(songListProvider);
}

}  // namespace orvane
