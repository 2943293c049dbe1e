/*
 * Turns one download index entry to and from JSON. fromJson checks each field's type and throws
 * ShapeError naming the first key that is wrong. toJsonText writes the same keys in the same
 * forms, so a written record reads back.
 */
#include "downloaded_song.h"

#include "core/failure/errors.h"
#include "core/network/api_request.h"

namespace orvane {

namespace {

ShapeError wrongField(const char* key)
{
  return ShapeError(QStringLiteral("A saved song's \"%1\" is not what it should be.").arg(QLatin1String(key)));
}

}  // namespace

DownloadedSong DownloadedSong::fromJson(const QJsonObject& map)
{
  DownloadedSong record;
  const QJsonValue song = map.value(QStringLiteral("song"));
  if (!song.isObject())
    throw wrongField("song");
  // song and audio_file are required: a missing or mistyped value throws.
  record.song = SongModel::fromMap(song.toObject());
  const QJsonValue audio = map.value(QStringLiteral("audio_file"));
  if (!audio.isString())
    throw wrongField("audio_file");
  record.audioFile = audio.toString();
  const QJsonValue thumbnail = map.value(QStringLiteral("thumbnail_file"));
  // thumbnail_file and bytes may be missing or null, leaving none and 0; any other type throws.
  if (thumbnail.isString())
    record.thumbnailFile = thumbnail.toString();
  else if (!thumbnail.isNull() && !thumbnail.isUndefined())
    throw wrongField("thumbnail_file");
  const QJsonValue bytes = map.value(QStringLiteral("bytes"));
  if (bytes.isDouble())
    record.bytes = static_cast<qint64>(bytes.toDouble());
  else if (!bytes.isNull() && !bytes.isUndefined())
    throw wrongField("bytes");
  const QJsonValue when = map.value(QStringLiteral("downloaded_at"));
  if (!when.isString() && !when.isUndefined())
    throw wrongField("downloaded_at");
  // A missing date reads as an empty string, which does not parse, so it falls back to the epoch
  // below.
  const QDateTime parsed = QDateTime::fromString(when.toString(), Qt::ISODateWithMs);
  // A date that does not read sorts last rather than losing the song.
  record.downloadedAt = parsed.isValid() ? parsed.toLocalTime() : QDateTime::fromSecsSinceEpoch(0).toLocalTime();
  return record;
}

QString DownloadedSong::toJsonText() const
{
  QJsonObject songMap;
  for (const auto& [key, value] : song.toMap())
    songMap.insert(key, value);
  const JsonFields fields{
      {QStringLiteral("song"), songMap},
      {QStringLiteral("audio_file"), audioFile},
      {QStringLiteral("thumbnail_file"), thumbnailFile ? QJsonValue(*thumbnailFile) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("bytes"), static_cast<double>(bytes)},
      {QStringLiteral("downloaded_at"), downloadedAt.toUTC().toString(Qt::ISODateWithMs)},
  };
  return QString::fromUtf8(encodeJsonObject(fields));
}

}  // namespace orvane
