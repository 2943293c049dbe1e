#pragma once

// Samples as a mono 16-bit WAV: what the benchmarks hand to the player and to the server's meter.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::bench {

// Writes samples (full scale at ±1, clamped) at the given rate to path; gives the path.
inline QString writeMonoWav(const std::vector<float>& samples, int rate, const QString& path)
{
  QByteArray data(qsizetype(samples.size()) * 2, Qt::Uninitialized);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto sample = static_cast<qint16>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    qToLittleEndian(sample, data.data() + i * 2);
  }
  const auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  const auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  out.write("RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(quint32(rate)) +
            le32(quint32(rate) * 2) + le16(2) + le16(16) + "data" + le32(quint32(data.size())) + data);
  return path;
}

}  // namespace orvane::bench
