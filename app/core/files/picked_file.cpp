/*
 * Lets one type stand for a file on disk or in memory. onDisk records only the name and path, and
 * reading waits until readAll. A memory file keeps its bytes and drops its media type.
 */
#include "picked_file.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace orvane {

PickedFile PickedFile::onDisk(const QString& path)
{
  PickedFile file;
  file.name_ = QFileInfo(path).fileName();
  file.path_ = path;
  return file;
}

PickedFile::PickedFile(MemoryPlatformFile file) : name_(std::move(file.name)), bytes_(std::move(file.bytes)) {}

QByteArray PickedFile::readAll() const
{
  // No path means a memory file, so its stored bytes are returned.
  if (!path_)
    return bytes_;
  QFile file(*path_);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error((QStringLiteral("Cannot read ") + name_ + QStringLiteral(": ") + file.errorString()).toStdString());
  return file.readAll();
}

}  // namespace orvane
