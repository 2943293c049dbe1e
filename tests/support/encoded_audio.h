#pragma once

#include <QString>
#include <QStringList>

namespace orvane::testing {

// A stretch of one endless sine tone: two stretches that meet join without a seam.
struct ToneSection {
  int seconds = 0;
  int fromSeconds = 0;
  int hz = 440;
  int sampleRate = 44100;
};

// A sine tone of the given length encoded by Debian's ffmpeg with its output options into
// folder/fileName (made once; later calls reuse it). The file's path, or empty when ffmpeg failed.
QString encodedTone(const QString& folder, const QString& fileName, const QStringList& encoder, ToneSection tone);
QString encodedTone(const QString& folder, const QString& fileName, const QStringList& encoder, int seconds);

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

}  // namespace orvane::testing
