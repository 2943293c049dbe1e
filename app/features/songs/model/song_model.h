#pragma once

#include "core/network/api_request.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace orvane {

// The one song record. Song and cover addresses are held absolute; the map form writes them
// relative to the current server address again, and those of another server whole. Songs have no value equality: two records are
// the same song when their ids are equal (sameSong).
struct SongModel {
  QString id;
  QString songUrl;
  QString thumbnailUrl;
  QString artist;
  QString songName;
  QColor color;
  QDateTime createdAt;  // local time
  // Shared between copies: a long list holds each song more than once.
  std::optional<QList<double>> waveform;
  bool isFavorite = false;
  bool isOwner = false;
  bool hasLyrics = false;
  bool isShared = false;
  // Integrated loudness (EBU R128) and loudest sample (linear) as the server measured them; none
  // for songs it has not measured (yet).
  std::optional<double> loudnessLufs;
  std::optional<double> samplePeak;

  // Throws ShapeError (with the reason) when a key holds a value of the wrong type.
  static SongModel fromMap(const QJsonObject& map);
  // The twelve keys, in their fixed order, then the measurements when there are any.
  JsonFields toMap() const;
  // Six lower-case hexadecimal digits of red, green and blue.
  QString hexCode() const;

  bool sameSong(const SongModel& other) const { return id == other.id; }
  // Every field equal: for callers that must tell a changed record from the same one again.
  bool sameRecord(const SongModel& other) const;
};

// The colour of a "hex_code": base-16 digits, bits above the lowest 24 ignored, always opaque;
// grey (9e9e9e) when the text does not parse.
QColor colorFromHex(const QString& text);

}  // namespace orvane

Q_DECLARE_METATYPE(orvane::SongModel)
