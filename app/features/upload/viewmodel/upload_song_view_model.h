#pragma once

#include "features/songs/repositories/songs_repository.h"

#include "core/files/picked_file.h"
#include "core/state/state.h"

#include <QColor>

#include <optional>
#include <variant>

namespace orvane {

class AuthLocalRepository;

// How far the running upload is: the share of the audio the server holds, or none once all audio
// is sent and the song is being created.
struct UploadProgress {
  std::optional<double> fraction;
  bool operator==(const UploadProgress&) const = default;
};

// The running upload's progress, or none; replaced only by UploadSongViewModel.
class UploadProgressNotifier final : public state::Holder<std::optional<UploadProgress>> {
public:
  std::optional<UploadProgress> build() override { return std::nullopt; }
  void set(std::optional<UploadProgress> progress) { setState(progress); }
};

inline const state::HolderCell<UploadProgressNotifier> uploadProgressProvider{QStringLiteral("uploadProgressProvider"),
                                                                              state::Lifetime::Dropped};

// One upload at a time: none before the first, loading while one runs, then done or the failure's
// message.
using UploadAttempt = state::Loadable<std::monostate>;

class UploadSongViewModel final : public state::Holder<std::optional<UploadAttempt>> {
public:
  std::optional<UploadAttempt> build() override;

  // Artist and song name come trimmed, the lyrics as typed. Never throws.
  QCoro::Task<> uploadSong(QString artist, QString lyrics, PickedFile audio, QColor colour, PickedFile thumbnail,
                           QString songName);
  // Stops the running upload before its next piece.
  void cancel();

private:
  void setProgress(std::optional<UploadProgress> progress);

  std::shared_ptr<SongsRepository> repository_;
  std::shared_ptr<AuthLocalRepository> session_;
  // The token of the last upload started, in a box the dispose step shares, so it can cancel
  // whatever this holder's state by then.
  std::shared_ptr<std::shared_ptr<UploadCancelToken>> cancelToken_ = std::make_shared<std::shared_ptr<UploadCancelToken>>();
};

inline const state::HolderCell<UploadSongViewModel> uploadSongViewModelProvider{
    QStringLiteral("uploadSongViewModelProvider"), state::Lifetime::Dropped};

}  // namespace orvane
