/*
 * Turns a Song into the JSON object the app's interface sends, and a list of songs into an array
 * of those objects in the same order. Media file names become URL paths through mediaUrlPath, and
 * the waveform goes out as the same peaks array it is stored as. Measurements and album tags that
 * are absent become JSON null rather than zero or an empty string.
 */
#include "song_json.h"

#include "song_rows.h"

#include "media/media_files.h"

namespace orvane::server {

namespace {

// Extra keys that older clients ignore; null until the song is measured, or when it cannot be.
QJsonValue jsonNumber(std::optional<double> value) { return value ? QJsonValue(*value) : QJsonValue(); }

}  // namespace

QJsonObject songJson(const Song& song)
{
  // Zero track, disc, year or duration and an empty genre are sent as null: a song with disc 0
  // gets "disc": null. album and album_artist are always strings, because songFromRow fills them
  // with the unknown album or the artist.
  return {
      {QStringLiteral("id"), song.id},
      {QStringLiteral("song_url"), mediaUrlPath(MediaKind::Audio, song.audioFile)},
      {QStringLiteral("thumbnail_url"), mediaUrlPath(MediaKind::Cover, song.coverFile)},
      {QStringLiteral("artist"), song.artist},
      {QStringLiteral("song_name"), song.name},
      {QStringLiteral("hex_code"), song.hexCode},
      {QStringLiteral("created_at"), song.createdAt},
      {QStringLiteral("waveform"), song.waveform ? QJsonValue(waveformArray(*song.waveform)) : QJsonValue()},
      {QStringLiteral("is_favorite"), song.isFavorite},
      {QStringLiteral("is_owner"), song.isOwner},
      {QStringLiteral("has_lyrics"), song.hasLyrics},
      {QStringLiteral("is_shared"), song.isShared},
      {QStringLiteral("loudness_lufs"), jsonNumber(song.loudnessLufs)},
      {QStringLiteral("sample_peak"), jsonNumber(song.samplePeak)},
      // From the file's tags, for other apps' albums; the app ignores them.
      {QStringLiteral("album"), song.album.album},
      {QStringLiteral("album_artist"), song.album.albumArtist},
      {QStringLiteral("track"), song.album.track > 0 ? QJsonValue(song.album.track) : QJsonValue()},
      {QStringLiteral("disc"), song.album.disc > 0 ? QJsonValue(song.album.disc) : QJsonValue()},
      {QStringLiteral("year"), song.album.year > 0 ? QJsonValue(song.album.year) : QJsonValue()},
      {QStringLiteral("genre"), song.album.genre.isEmpty() ? QJsonValue() : QJsonValue(song.album.genre)},
      {QStringLiteral("duration_ms"), song.album.durationMs > 0 ? QJsonValue(song.album.durationMs) : QJsonValue()},
  };
}

QJsonArray songsJson(const std::vector<Song>& songs)
{
  // The array keeps the vector's order, so a page read newest first is sent newest first.
  QJsonArray items;
  for (const Song& song : songs)
    items.append(songJson(song));
  return items;
}

}  // namespace orvane::server
