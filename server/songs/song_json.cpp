#include "song_json.h"

#include "media/media_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace orvane::server {

QString songColumns()
{
  return QStringLiteral(
      "s.id, s.song_name, s.artist, s.hex_code, s.created_at, s.audio_file, s.cover_file, s.waveform, "
      "EXISTS (SELECT 1 FROM favorites f WHERE f.song_id = s.id AND f.user_id = ?) AS is_favorite, "
      "s.owner_id = ? AS is_owner, COALESCE(s.lyrics, '') <> '' AS has_lyrics, s.share_token IS NOT NULL AS is_shared, "
      "s.loudness_lufs, s.sample_peak");
}

namespace {

// Extra keys that older clients ignore; null until the song is measured, or when it cannot be.
QJsonValue optionalNumber(const QVariant& value) { return value.isNull() ? QJsonValue() : QJsonValue(value.toDouble()); }

}  // namespace

QJsonObject songObject(const QSqlQuery& row)
{
  const QJsonDocument waveform = QJsonDocument::fromJson(row.value(7).toByteArray());
  return {
      {QStringLiteral("id"), row.value(0).toString()},
      {QStringLiteral("song_url"), mediaUrlPath(MediaKind::Audio, row.value(5).toString())},
      {QStringLiteral("thumbnail_url"), mediaUrlPath(MediaKind::Cover, row.value(6).toString())},
      {QStringLiteral("artist"), row.value(2).toString()},
      {QStringLiteral("song_name"), row.value(1).toString()},
      {QStringLiteral("hex_code"), row.value(3).toString()},
      {QStringLiteral("created_at"), row.value(4).toString()},
      {QStringLiteral("waveform"), waveform.isArray() ? QJsonValue(waveform.array()) : QJsonValue()},
      {QStringLiteral("is_favorite"), row.value(8).toBool()},
      {QStringLiteral("is_owner"), row.value(9).toBool()},
      {QStringLiteral("has_lyrics"), row.value(10).toBool()},
      {QStringLiteral("is_shared"), row.value(11).toBool()},
      {QStringLiteral("loudness_lufs"), optionalNumber(row.value(12))},
      {QStringLiteral("sample_peak"), optionalNumber(row.value(13))},
  };
}

}  // namespace orvane::server
