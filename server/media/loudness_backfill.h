#pragma once

#include "media_check.h"
#include "server_context.h"
#include "songs/song_store.h"

#include <QObject>
#include <QThreadPool>

namespace orvane::server {

// Measures, one by one and away from the serving thread, the loudness of the songs stored before
// the server measured it on upload (listed in loudness_pending). A song whose file cannot be
// measured keeps none and is not tried again.
class LoudnessBackfill final : public QObject {
public:
  LoudnessBackfill(ServerContext& context, SongStore& songs, MediaCheckLimits mediaCheck);
  ~LoudnessBackfill() override;

  // Starts with the first pending song; the next starts when one is done.
  void start();

private:
  void record(const QString& songId, std::optional<double> lufs, std::optional<double> peak);

  ServerContext& context_;
  SongStore& songs_;
  MediaCheckLimits mediaCheck_;
  QThreadPool worker_;
};

}  // namespace orvane::server
