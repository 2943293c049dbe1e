/*
 * Reads a song record from the server's JSON and writes it back. fromMap turns each key into a
 * field: it resolves the two addresses, parses the hex colour and reads the ISO time into local
 * time. toMap reverses each step, writing the addresses relative to the current server where they
 * start with it and the time in UTC. Optional values (waveform, loudness, peak) stay absent when
 * their key is missing or null, but a present value of the wrong type throws ShapeError.
 * sameRecord compares every field, while sameSong only compares ids.
 */
#include "song_model.h"

#include "core/constants/server_constats.h"
#include "core/failure/errors.h"
#include "core/network/json_reading.h"
#include "core/utils/formatting.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUrl>

namespace orvane {

namespace {

// Every text key read in this file goes through textAt with "song" as the record's label.
QString songTextAt(const QJsonObject& map, const char* key) { return textAt(map, key, "song"); }

// Missing and null both mean no waveform. Any other value that is not a list, or a list entry that
// is not a number, rejects the whole song rather than dropping the bad value.
std::optional<QList<double>> waveformAt(const QJsonObject& map)
{
  const QJsonValue value = map.value(QStringLiteral("waveform"));
  if (value.isUndefined() || value.isNull())
    return std::nullopt;
  if (!value.isArray())
    throw ShapeError(QStringLiteral("Unexpected song from the server: \"waveform\" is not a list."));
  const QJsonArray entries = value.toArray();
  QList<double> amplitudes;
  amplitudes.reserve(entries.size());
  for (const QJsonValue entry : entries) {
    if (!entry.isDouble())
      throw ShapeError(QStringLiteral("Unexpected song from the server: the waveform holds a value that is not a number."));
    amplitudes.append(entry.toDouble());
  }
  return amplitudes;
}

// Same reading rule as waveformAt, for one numeric key: absent or null gives none, and a present
// non-number throws with the key named in the message.
std::optional<double> measurementAt(const QJsonObject& map, const char* key)
{
  const QJsonValue value = map.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull())
    return std::nullopt;
  if (!value.isDouble())
    throw ShapeError(QStringLiteral("Unexpected song from the server: \"%1\" is not a number.").arg(QLatin1String(key)));
  return value.toDouble();
}

// Tries the form with milliseconds first, then plain ISO. Text that fits neither becomes the epoch
// in local time, so a damaged date still yields a valid time instead of failing the read.
QDateTime timeFrom(const QString& text)
{
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid())
    parsed = QDateTime::fromString(text, Qt::ISODate);
  if (!parsed.isValid())
    return QDateTime::fromMSecsSinceEpoch(0).toLocalTime();
  return parsed.toLocalTime();
}

// Always writes UTC with three millisecond digits and a Z suffix; for example, 14:05:00 local at
// UTC+2 goes out as 12:05:00.000Z. timeFrom reads this form back through its ISODateWithMs branch.
QString timeText(const QDateTime& time)
{
  const QDateTime utc = time.toUTC();
  return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

// The server sends paths on itself; an address that is whole already was kept from another
// server (a song played there, in the history) and belongs to that one.
QString resolvedAddress(const QString& address)
{
  const QString scheme = QUrl(address).scheme();
  if (scheme == u"http" || scheme == u"https")
    return address;
  return ServerConstats::absoluteUrl(address);
}

// An address starting with productionUrl loses that prefix. Any other address, such as one kept
// from another server, is written whole.
QString relativeToServer(const QString& address)
{
  const QString base = ServerConstats::productionUrl();
  return address.startsWith(base) ? address.mid(base.size()) : address;
}

}  // namespace

QColor colorFromHex(const QString& text)
{
  bool ok = false;
  // Text too long for 64 bits fails to parse and so gives grey.
  const qulonglong value = text.toULongLong(&ok, 16);
  // toULongLong accepts a "0x" prefix and signs; the colour code never has them.
  if (!ok || text.isEmpty() || text.contains(u'x') || text.contains(u'X') || text.startsWith(u'+') || text.startsWith(u'-'))
    return QColor::fromRgb(0x9e, 0x9e, 0x9e);
  // For "1a2b3c" the value is 0x1a2b3c, and the shifts give red 0x1a, green 0x2b and blue 0x3c.
  // "ff1a2b3c" gives the same colour, because only the low 24 bits are kept.
  return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                         static_cast<int>(value & 0xFF));
}

SongModel SongModel::fromMap(const QJsonObject& map)
{
  // Keys are read one after another; the first that breaks a rule throws, so no partial song is
  // ever returned.
  SongModel song;
  song.id = songTextAt(map, "id");
  song.songUrl = resolvedAddress(songTextAt(map, "song_url"));
  song.thumbnailUrl = resolvedAddress(songTextAt(map, "thumbnail_url"));
  song.artist = songTextAt(map, "artist");
  song.songName = songTextAt(map, "song_name");
  song.color = colorFromHex(songTextAt(map, "hex_code"));
  song.createdAt = timeFrom(songTextAt(map, "created_at"));
  song.waveform = waveformAt(map);
  song.isFavorite = flagAt(map, "is_favorite");
  song.isOwner = flagAt(map, "is_owner");
  song.hasLyrics = flagAt(map, "has_lyrics");
  song.isShared = flagAt(map, "is_shared");
  song.loudnessLufs = measurementAt(map, "loudness_lufs");
  song.samplePeak = measurementAt(map, "sample_peak");
  return song;
}

QString SongModel::hexCode() const { return colorToHex(color); }

JsonFields SongModel::toMap() const
{
  // A default QJsonValue is null, so "waveform" is always written: as a list when there is one, as
  // null otherwise.
  QJsonValue amplitudes;
  if (waveform) {
    QJsonArray list;
    for (const double amplitude : *waveform)
      list.append(amplitude);
    amplitudes = list;
  }
  // hex_code is rebuilt from the colour, so a code that failed to parse on reading is written back
  // as the grey's digits.
  JsonFields fields{{QStringLiteral("id"), id},
          {QStringLiteral("song_url"), relativeToServer(songUrl)},
          {QStringLiteral("thumbnail_url"), relativeToServer(thumbnailUrl)},
          {QStringLiteral("artist"), artist},
          {QStringLiteral("song_name"), songName},
          {QStringLiteral("hex_code"), hexCode()},
          {QStringLiteral("created_at"), timeText(createdAt)},
          {QStringLiteral("waveform"), amplitudes},
          {QStringLiteral("is_favorite"), isFavorite},
          {QStringLiteral("is_owner"), isOwner},
          {QStringLiteral("has_lyrics"), hasLyrics},
          {QStringLiteral("is_shared"), isShared}};
  // Only when measured: songs saved or sent before the measurement keep their exact form.
  if (loudnessLufs)
    fields.append({QStringLiteral("loudness_lufs"), *loudnessLufs});
  if (samplePeak)
    fields.append({QStringLiteral("sample_peak"), *samplePeak});
  return fields;
}

// Compares every field, including the optional waveform and measurements, where absent equals only
// absent. QDateTime equality compares the moment, so the same instant in two zones counts as
// equal.
bool SongModel::sameRecord(const SongModel& other) const
{
  return id == other.id && songUrl == other.songUrl && thumbnailUrl == other.thumbnailUrl && artist == other.artist &&
         songName == other.songName && color == other.color && createdAt == other.createdAt &&
         waveform == other.waveform && isFavorite == other.isFavorite && isOwner == other.isOwner &&
         hasLyrics == other.hasLyrics && isShared == other.isShared && loudnessLufs == other.loudnessLufs &&
         samplePeak == other.samplePeak;
}

}  // namespace orvane
