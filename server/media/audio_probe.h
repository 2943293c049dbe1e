#pragma once

#include <QString>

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
};

// Decodes the whole file to check that it is playable audio of a format players can stream and
// seek, and measures its length and loudness over waveformBins equal parts. Throws AudioRefused.
// Slow for long songs: call it away from the serving thread.
ProbedAudio probeAudio(const QString& path, int waveformBins = 64);

}  // namespace orvane::server
