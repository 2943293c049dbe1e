#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane::server {

// Why a file is not audio the server can serve; the text is shown to the uploader.
class AudioRefused : public std::runtime_error {
public:
  explicit AudioRefused(const QString& reason) : std::runtime_error(reason.toStdString()) {}
  QString reason() const { return QString::fromStdString(what()); }
};

struct ProbedAudio {
  QString extension;  // by the content, never by the file name: "mp3", "ogg", "opus", "flac", "m4a", "aac", "wav"
  qint64 durationMs = 0;
  std::vector<double> waveform;
  std::optional<double> loudnessLufs;  // EBU R128 integrated; none for silence
  std::optional<double> samplePeak;    // 1.0 is full scale
};

// Decodes the whole file to check that it is playable audio of a format players can stream and
// seek, and measures its length, its loudness over waveformBins equal parts, its integrated
// loudness and its peak. Throws AudioRefused.
// Slow for long songs: call it away from the serving thread.
ProbedAudio probeAudio(const QString& path, int waveformBins = 64);

}  // namespace orvane::server
