#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane::server {

// Why an uploaded file (its audio or its cover) is not one the server takes; the text is shown to
// the uploader.
class MediaRefused : public std::runtime_error {
public:
  explicit MediaRefused(const QString& reason) : std::runtime_error(reason.toStdString()) {}
  QString reason() const { return QString::fromStdString(what()); }
};

// What a file's tags say of its album; empty and 0 for what they do not say.
struct FileTags {
  QString album;
  QString albumArtist;
  int track = 0;
  int disc = 0;
  int year = 0;
  QString genre;
};

struct ProbedAudio {
  QString extension;  // by the content, never by the file name: "mp3", "ogg", "opus", "flac", "m4a", "aac", "wav"
  qint64 durationMs = 0;
  std::vector<double> waveform;
  std::optional<double> loudnessLufs;  // EBU R128 integrated; none for silence
  std::optional<double> samplePeak;    // 1.0 is full scale
  FileTags tags;
};

// The tags and length of an audio file, as the header states them (nothing is decoded). Opens
// only the formats probeAudio does; throws MediaRefused. Like probeAudio, only for the child.
struct TaggedAudio {
  FileTags tags;
  qint64 durationMs = 0;
};
TaggedAudio probeTags(const QString& path);

// Decodes the whole file to check that it is playable audio of a format players can stream and
// seek, and measures its length, its loudness over waveformBins equal parts, its integrated
// loudness and its peak. Only the containers and codecs of those formats are opened, and decoding
// stops past maxDurationMs. Throws MediaRefused.
// Slow for long songs, and it runs FFmpeg's parsers on a stranger's bytes: the server calls it only
// in a child process of its own (media_check.h).
ProbedAudio probeAudio(const QString& path, qint64 maxDurationMs, int waveformBins = 64);

}  // namespace orvane::server
