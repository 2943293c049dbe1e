#include "loudness_backfill.h"

#include "media_check.h"
#include "media_files.h"

#include "logging.h"

namespace orvane::server {

LoudnessBackfill::LoudnessBackfill(ServerContext& context, SongStore& songs, MediaCheckLimits mediaCheck)
    : context_(context), songs_(songs), mediaCheck_(std::move(mediaCheck))
{
  // One song at a time, below the serving thread: it decodes whole files. Not the idle class,
  // which a busy machine never leaves: the songs would stay unmeasured.
  worker_.setMaxThreadCount(1);
  worker_.setThreadPriority(QThread::LowestPriority);
}

LoudnessBackfill::~LoudnessBackfill() { worker_.waitForDone(); }

void LoudnessBackfill::start()
{
  std::optional<UnmeasuredSong> next;
  try {
    next = songs_.nextUnmeasured();
  } catch (const std::exception& error) {
    qCWarning(lcServerMedia).noquote() << "Loudness measurement stopped:" << error.what();
    return;
  }
  if (!next)
    return;
  worker_.start([this, songId = next->id, path = mediaPath(context_, MediaKind::Audio, next->audioFile)] {
    std::optional<double> lufs;
    std::optional<double> peak;
    try {
      const ProbedAudio audio = checkMedia(mediaCheck_, path).audio;
      lufs = audio.loudnessLufs;
      peak = audio.samplePeak;
    } catch (const std::exception&) {
      // Recorded as unmeasurable below; the song plays unlevelled.
    }
    QMetaObject::invokeMethod(this, [this, songId, lufs, peak] { record(songId, lufs, peak); }, Qt::QueuedConnection);
  });
}

void LoudnessBackfill::record(const QString& songId, std::optional<double> lufs, std::optional<double> peak)
{
  try {
    songs_.recordLoudness(songId, lufs, peak);
  } catch (const std::exception& error) {
    qCWarning(lcServerMedia).noquote() << "Loudness measurement stopped:" << error.what();
    return;
  }
  start();
}

}  // namespace orvane::server
