#pragma once

#include "features/songs/model/song_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// One song saved on this device: the song's record, its files in the user's folder, its size and
// when it was saved.
struct DownloadedSong {
  SongModel song;
  QString audioFile;
  std::optional<QString> thumbnailFile;
  qint64 bytes = 0;
  QDateTime downloadedAt;

  // Throws ShapeError for a value of the wrong type or a missing audio file name.
  static DownloadedSong fromJson(const QJsonObject& map);
  // The index's text of the record, keys in a fixed order.
  QString toJsonText() const;
};

}  // namespace orvane
