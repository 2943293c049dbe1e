#include "song_store.h"

#include "media/media_files.h"
#include "security/crypto.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvane::server {

QString createSong(ServerContext& context, const NewSong& song)
{
  const QString audio = song.audioFile.isEmpty() ? storeMedia(context, MediaKind::Audio, song.audio, song.audioExtension)
                                                 : adoptMedia(context, MediaKind::Audio, song.audioFile, song.audioExtension);
  QString cover;
  try {
    cover = storeMedia(context, MediaKind::Cover, song.cover, song.coverExtension);
    QVariant waveform;
    if (song.waveform) {
      QJsonArray peaks;
      for (const double peak : *song.waveform)
        peaks.append(peak);
      waveform = QString::fromUtf8(QJsonDocument(peaks).toJson(QJsonDocument::Compact));
    }
    const QString id = crypto::randomHex(16);
    context.db.run(QStringLiteral("INSERT INTO songs (id, owner_id, song_name, artist, hex_code, lyrics, created_at, "
                                  "audio_file, cover_file, waveform) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, song.ownerId, song.name, song.artist, song.hexCode.toLower(),
                    song.lyrics.isEmpty() ? QVariant() : QVariant(song.lyrics), song.createdAt.value_or(context.nowIso()),
                    audio, cover, waveform});
    return id;
  } catch (...) {
    removeMediaFiles(context, {audio, cover});
    throw;
  }
}

}  // namespace orvane::server
