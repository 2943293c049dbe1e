#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

struct EmbeddedPicture {
  QString mediaType;
  QByteArray data;
};

// The tags of an audio file as they are stored, whatever the tag format.
struct StoredAudioTags {
  std::optional<QString> title;
  std::optional<QString> artist;
  std::optional<QString> lyrics;
  QList<EmbeddedPicture> pictures;
};

// Reads the tags of an audio file on disk. Called on worker threads: implementations keep no
// shared state. Throws std::runtime_error when the file cannot be read or its format is unknown.
class AudioTagReader {
public:
  virtual ~AudioTagReader() = default;
  virtual StoredAudioTags read(const QString& path) const = 0;
};

}  // namespace orvane
