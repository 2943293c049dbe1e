/*
 * Gives an upload random access to a picked file. open chooses a disk-backed source when the file
 * has a path, and otherwise holds the bytes in memory. Both kinds serve pieces by offset and
 * length and report a fixed size.
 */
#include "chunk_source.h"

#include <stdexcept>

namespace orvane {

namespace {

std::runtime_error fileError(const char* what, const QFile& file)
{
  // When QFile reports no error, the failure was a short or empty read, so the message says the
  // file ended early.
  const QString reason = file.error() == QFileDevice::NoError ? QStringLiteral("it ended early") : file.errorString();
  return std::runtime_error(QStringLiteral("%1 the song file: %2").arg(QLatin1String(what), reason).toStdString());
}

class DiskSource final : public ChunkSource {
public:
  explicit DiskSource(const QString& path) : file_(path)
  {
    if (!file_.open(QIODevice::ReadOnly))
      throw fileError("Cannot open", file_);
    size_ = file_.size();
  }

  qint64 size() const override { return size_; }
  QByteArray read(qint64 offset, qint64 length) override
  {
    if (!file_.seek(offset))
      throw fileError("Cannot read", file_);
    QByteArray piece = file_.read(length);
    // An empty read at or past the end counts as a failure; a short but non-empty piece is
    // returned as it is.
    if (piece.isEmpty() && length > 0)
      throw fileError("Cannot read", file_);
    return piece;
  }
  void close() override { file_.close(); }

private:
  QFile file_;
  qint64 size_ = 0;
};

class MemorySource final : public ChunkSource {
public:
  explicit MemorySource(QByteArray bytes) : bytes_(std::move(bytes)) {}

  qint64 size() const override { return bytes_.size(); }
  // A view on the held bytes: valid while the source lives, which outlasts every piece sent.
  QByteArray read(qint64 offset, qint64 length) override
  {
    // Clamping keeps an offset past the end inside the buffer: offset 120 on 100 bytes gives from
    // 100 and an empty piece.
    const qint64 from = std::clamp<qint64>(offset, 0, bytes_.size());
    return QByteArray::fromRawData(bytes_.constData() + from, std::min(length, bytes_.size() - from));
  }
  void close() override {}

private:
  QByteArray bytes_;
};

}  // namespace

std::unique_ptr<ChunkSource> ChunkSource::open(const PickedFile& file)
{
  if (const std::optional<QString> path = file.path())
    return std::make_unique<DiskSource>(*path);
  return std::make_unique<MemorySource>(file.readAll());
}

}  // namespace orvane
