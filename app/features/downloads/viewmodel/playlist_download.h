#pragma once

#include "features/songs/model/song_model.h"

#include "core/state/state.h"

#include <QSet>

#include <memory>
#include <optional>

namespace orvane {

class Downloads;

// How far the saving of a whole playlist is.
struct PlaylistDownloadState {
  bool running = false;
  int total = 0;     // songs that were not saved yet when it started
  int finished = 0;  // done, saved or not
  int failed = 0;
  bool operator==(const PlaylistDownloadState&) const = default;
};

// Saves every song of one playlist that is not on this device yet, two at a time, each through
// the downloads holder of the user who started it; a song that fails does not stop the others.
// Kept alive by playlist id, so it runs on when the playlist's screen is left; it stops when the
// user changes and never saves into another user's downloads.
class PlaylistDownload final : public state::Holder<PlaylistDownloadState, QString> {
public:
  static constexpr int atOnce = 2;

  PlaylistDownloadState build() override;

  // Gives what to tell the user when it ends (or at once, when there is nothing to do).
  QCoro::Task<QString> start(QList<SongModel> songs);
  void cancel();

private:
  QCoro::Task<> worker();

  std::shared_ptr<Downloads> downloads_;
  int removalsOfAllAtStart_ = 0;
  QList<SongModel> queue_;
  QSet<QString> running_;
  bool cancelled_ = false;
};

inline const state::HolderCell<PlaylistDownload> playlistDownloadProvider{QStringLiteral("playlistDownloadProvider"),
                                                                          state::Lifetime::KeptAlive};

}  // namespace orvane
