#pragma once

#include "core/files/picked_file.h"

#include <QByteArray>
#include <QFile>

#include <memory>

namespace orvane {

// Random access to an upload's audio, so that only the piece being sent is ever in memory.
class ChunkSource {
public:
  virtual ~ChunkSource() = default;

  // A file on disk is opened and its length read once; a file in memory is taken whole.
  // Throws std::runtime_error when the file cannot be opened.
  static std::unique_ptr<ChunkSource> open(const PickedFile& file);

  virtual qint64 size() const = 0;
  // At most length bytes from offset; throws std::runtime_error when they cannot be read.
  virtual QByteArray read(qint64 offset, qint64 length) = 0;
  virtual void close() = 0;
};

}  // namespace orvane
