#pragma once

#include "features/songs/model/song_model.h"

#include <optional>

namespace orvane {

// What plays on a device: the state it publishes, and this device's mirror of a controlled one.
struct RemotePlaybackState {
  std::optional<SongModel> song;
  bool playing = false;
  bool loading = false;
  qint64 positionMs = 0;
  qint64 durationMs = 0;
  bool shuffle = false;
  QString repeat = QStringLiteral("off");
  double volume = 1.0;

  // Throws ShapeError when a number is not a number or the song is not a song.
  static RemotePlaybackState fromMap(const QJsonObject& map);
  // The published form, keys in a fixed order.
  JsonFields toMap() const;
};

}  // namespace orvane
