#include "song_store.h"

#include "media/media_files.h"
#include "security/crypto.h"

#include <QJsonArray>
#include <QDebug>
#include <QJsonDocument>

namespace orvane::server {

namespace {

QVariant optionalNumber(std::optional<double> value) { return value ? QVariant(*value) : QVariant(); }

}  // namespace

QString createSong(ServerContext& context, const NewSong& song)
{
  const QString audio = song.audioFile.isEmpty() ? storeMedia(context, MediaKind::Audio, song.audio, song.audioExtension)
                                                 : adoptMedia(context, MediaKind::Audio, song.audioFile, song.audioExtension);
  QString cover;
  QString id;
  try {
    cover = storeMedia(context, MediaKind::Cover, song.cover, song.coverExtension);
    QVariant waveform;
    if (song.waveform) {
      QJsonArray peaks;
      for (const double peak : *song.waveform)
        peaks.append(peak);
      waveform = QString::fromUtf8(QJsonDocument(peaks).toJson(QJsonDocument::Compact));
    }
    id = crypto::randomHex(16);
    context.db.run(QStringLiteral("INSERT INTO songs (id, owner_id, song_name, artist, hex_code, lyrics, created_at, "
                                  "audio_file, cover_file, waveform, loudness_lufs, sample_peak) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, song.ownerId, song.name, song.artist, song.hexCode.toLower(),
                    song.lyrics.isEmpty() ? QVariant() : QVariant(song.lyrics), song.createdAt.value_or(context.nowIso()),
                    audio, cover, waveform, optionalNumber(song.loudnessLufs), optionalNumber(song.samplePeak)});
  } catch (...) {
    removeMediaFiles(context, {audio, cover});
    throw;
  }
  // The song is stored from here; not being measured later only leaves it unlevelled.
  if (!song.loudnessLufs) {
    try {
      context.db.run(QStringLiteral("INSERT INTO loudness_pending (song_id) VALUES (?)"), {id});
    } catch (const std::exception& error) {
      qWarning().noquote() << "Song" << id << "will not be measured:" << error.what();
    }
  }
  return id;
}

}  // namespace orvane::server
