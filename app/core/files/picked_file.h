#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

// A file that exists only in memory (a cover taken from an audio file's tags): it stands wherever
// a file chosen on disk can stand.
struct MemoryPlatformFile {
  QString name;
  QByteArray bytes;
  QString mediaType;
};

// A file as the user picked it: on disk, or in memory.
class PickedFile {
public:
  PickedFile() = default;  // an empty file in memory
  static PickedFile onDisk(const QString& path);
  PickedFile(MemoryPlatformFile file);

  // The base name with its extension.
  QString name() const { return name_; }
  // None for a file that exists only in memory.
  std::optional<QString> path() const { return path_; }
  // All its bytes; throws std::runtime_error when a file on disk cannot be read.
  QByteArray readAll() const;

  bool operator==(const PickedFile&) const = default;

private:
  QString name_;
  std::optional<QString> path_;
  QByteArray bytes_;
};

}  // namespace orvane
