#include "loudness_backfill.h"

#include "audio_probe.h"
#include "media_files.h"

#include <QDebug>
#include <QSqlQuery>

namespace orvane::server {

LoudnessBackfill::LoudnessBackfill(ServerContext& context) : context_(context)
{
  // One song at a time, below the serving thread: it decodes whole files. Not the idle class,
  // which a busy machine never leaves: the songs would stay unmeasured.
  worker_.setMaxThreadCount(1);
  worker_.setThreadPriority(QThread::LowestPriority);
}

LoudnessBackfill::~LoudnessBackfill() { worker_.waitForDone(); }

void LoudnessBackfill::start()
{
  QString songId;
  QString path;
  try {
    QSqlQuery next = context_.db.run(QStringLiteral("SELECT p.song_id, s.audio_file FROM loudness_pending p "
                                                    "JOIN songs s ON s.id = p.song_id ORDER BY p.song_id LIMIT 1"));
    if (!next.next())
      return;
    songId = next.value(0).toString();
    path = mediaPath(context_, MediaKind::Audio, next.value(1).toString());
  } catch (const std::exception& error) {
    qWarning().noquote() << "Loudness measurement stopped:" << error.what();
    return;
  }
  worker_.start([this, songId, path] {
    std::optional<double> lufs;
    std::optional<double> peak;
    try {
      const ProbedAudio audio = probeAudio(path);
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
    context_.db.run(QStringLiteral("UPDATE songs SET loudness_lufs = ?, sample_peak = ? WHERE id = ?"),
                    {lufs ? QVariant(*lufs) : QVariant(), peak ? QVariant(*peak) : QVariant(), songId});
    context_.db.run(QStringLiteral("DELETE FROM loudness_pending WHERE song_id = ?"), {songId});
  } catch (const std::exception& error) {
    qWarning().noquote() << "Loudness measurement stopped:" << error.what();
    return;
  }
  start();
}

}  // namespace orvane::server
