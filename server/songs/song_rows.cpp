/*
 * Maps rows of the songs table to Song. songColumns lists the columns in a fixed order and
 * songFromRow reads them back by position, so the two must change together. The first two ? take
 * the viewer's id, which makes the favourite and owner flags depend on who asks. Waveforms are
 * stored as JSON arrays, built by waveformArray and parsed back here.
 */
#include "song_rows.h"

#include "song_tags.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace orvane::server {

QString songColumns()
{
  return QStringLiteral(
      "s.id, s.song_name, s.artist, s.hex_code, s.created_at, s.audio_file, s.cover_file, s.waveform, "
      "EXISTS (SELECT 1 FROM favorites f WHERE f.song_id = s.id AND f.user_id = ?) AS is_favorite, "
      "s.owner_id = ? AS is_owner, COALESCE(s.lyrics, '') <> '' AS has_lyrics, s.share_token IS NOT NULL AS is_shared, "
      "s.loudness_lufs, s.sample_peak, s.album, s.album_artist, s.track_number, s.disc_number, s.year, s.genre, "
      "s.duration_ms, s.album_id, s.artist_id");
}

namespace {

std::optional<double> numberOrNone(const QVariant& value)
{
  // A null column stays none, so an unmeasured song sends null rather than 0.
  return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// The stored peaks; none for a song stored without them (or with a damaged list).
std::optional<std::vector<double>> waveformOf(const QVariant& stored)
{
  // A null or unparseable value gives no array, so the song has no waveform; entries that are not
  // numbers become 0.
  const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
  if (!document.isArray())
    return std::nullopt;
  const QJsonArray peaks = document.array();
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(peaks.size()));
  for (const QJsonValue& peak : peaks)
    values.push_back(peak.toDouble());
  return values;
}

}  // namespace

QJsonArray waveformArray(const std::vector<double>& peaks)
{
  QJsonArray array;
  for (const double peak : peaks)
    array.append(peak);
  return array;
}

Song songFromRow(const QSqlQuery& row)
{
  Song song;
  song.id = row.value(0).toString();
  song.name = row.value(1).toString();
  song.artist = row.value(2).toString();
  song.hexCode = row.value(3).toString();
  song.createdAt = row.value(4).toString();
  song.audioFile = row.value(5).toString();
  song.coverFile = row.value(6).toString();
  song.waveform = waveformOf(row.value(7));
  song.isFavorite = row.value(8).toBool();
  song.isOwner = row.value(9).toBool();
  song.hasLyrics = row.value(10).toBool();
  song.isShared = row.value(11).toBool();
  song.loudnessLufs = numberOrNone(row.value(12));
  song.samplePeak = numberOrNone(row.value(13));
  // An empty or null album tag is listed as unknownAlbum, and a missing album artist falls back to
  // the song's artist.
  song.album.album = row.value(14).isNull() || row.value(14).toString().isEmpty() ? unknownAlbum : row.value(14).toString();
  song.album.albumArtist = row.value(15).isNull() || row.value(15).toString().isEmpty() ? song.artist : row.value(15).toString();
  // Null numbers become 0 here, which songJson turns back into null.
  song.album.track = row.value(16).toInt();
  song.album.disc = row.value(17).toInt();
  song.album.year = row.value(18).toInt();
  song.album.genre = row.value(19).toString();
  song.album.durationMs = row.value(20).toLongLong();
  song.album.albumId = row.value(21).toString();
  song.album.artistId = row.value(22).toString();
  return song;
}

}  // namespace orvane::server
