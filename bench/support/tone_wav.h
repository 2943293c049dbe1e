#pragma once

// A large song for the transfer benchmarks: a WAV of a tone, made in a moment, of any size.
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::bench {

// Writes a 44.1 kHz stereo WAV of about the given size; gives its path.
inline QString writeToneWav(const QString& path, qint64 megabytes)
{
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  const quint32 dataBytes = static_cast<quint32>(megabytes * 1024 * 1024 / 4 * 4);
  const auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  const auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  file.write("RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(44100) + le32(44100 * 4) +
             le16(4) + le16(16) + "data" + le32(dataBytes));
  QByteArray second(44100 * 4, 0);
  for (int i = 0; i < 44100; ++i) {
    const auto sample = static_cast<qint16>(8000 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
    qToLittleEndian(sample, second.data() + 4 * i);
    qToLittleEndian(sample, second.data() + 4 * i + 2);
  }
  for (qint64 written = 0; written < dataBytes; written += second.size())
    file.write(second.left(static_cast<qsizetype>(std::min<qint64>(second.size(), dataBytes - written))));
  return path;
}

// A tiny cover for the benchmarks' songs; gives its path.
inline QString writeBenchCover(const QString& path)
{
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p'));
  return path;
}

}  // namespace orvane::bench
