#pragma once

#include "server_context.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace orvane::server {

struct NewSong {
  QString ownerId;
  QString name;
  QString artist;
  QString hexCode;
  QString lyrics;
  QByteArray audio;
  QString audioFile;  // a finished file moved into the store instead of the bytes, when set
  QString audioExtension;
  QByteArray cover;
  QString coverExtension;
  std::optional<std::vector<double>> waveform;
  std::optional<double> loudnessLufs;  // none: measured later, in the background
  std::optional<double> samplePeak;
  std::optional<QString> createdAt;  // ISO-8601 UTC; now when absent
};

// Stores the media files and the song's row; returns the new song's id. Files are removed again
// when the row cannot be written.
QString createSong(ServerContext& context, const NewSong& song);

}  // namespace orvane::server
