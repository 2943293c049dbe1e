#include "encoded_audio.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace orvane::testing {

QString encodedTone(const QString& folder, const QString& fileName, const QStringList& encoder, int seconds)
{
  const QString path = QDir(folder).filePath(fileName);
  if (QFile::exists(path))
    return path;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)} +
                   encoder + QStringList{path});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
    QFile::remove(path);
    return {};
  }
  return path;
}

QByteArray fileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace orvane::testing
