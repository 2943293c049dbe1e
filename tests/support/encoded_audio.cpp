/*
 * Makes test audio by having the ffmpeg program generate a sine tone and encode it with encoder
 * arguments the caller gives. A file already at the path is reused, so each tone is made once per
 * folder.
 */
#include "encoded_audio.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace orvane::testing {

QString encodedTone(const QString& folder, const QString& fileName, const QStringList& encoder, int seconds)
{
  return encodedTone(folder, fileName, encoder, ToneSection{seconds});
}

QString encodedTone(const QString& folder, const QString& fileName, const QStringList& encoder, ToneSection tone)
{
  const QString path = QDir(folder).filePath(fileName);
  if (QFile::exists(path))
    return path;
  QProcess ffmpeg;
  // Generates fromSeconds + seconds of tone, then trims off the first fromSeconds and resets
  // timestamps so the kept section starts at zero.
  ffmpeg.start(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                               .arg(tone.hz)
                               .arg(tone.sampleRate)
                               .arg(tone.fromSeconds + tone.seconds),
                           QStringLiteral("-af"),
                           QStringLiteral("atrim=start=%1:duration=%2,asetpts=PTS-STARTPTS").arg(tone.fromSeconds).arg(tone.seconds)} +
                   encoder + QStringList{path});
  // A run that takes longer than 60 seconds or exits non-zero leaves no partial file and yields an
  // empty path.
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
    QFile::remove(path);
    return {};
  }
  return path;
}

QByteArray fileBytes(const QString& path)
{
  QFile file(path);
  // A file that cannot be opened gives empty bytes.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace orvane::testing
