#pragma once

#include "audio_probe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orvane::server {

// How an uploaded file is looked at: in a child process (this server's own program with the
// check-media command), so a parser fault in FFmpeg or an image decoder ends that process, not
// the server, and the kernel bounds what one file can take.
struct MediaCheckLimits {
  // The server's own program; tests and other programs that embed the server find it beside them.
  QString program;
  qint64 maxDurationMs = 4LL * 60 * 60 * 1000;
  // Decoding a four-hour file at up to 192 kHz takes well under two minutes and a few tens of MB.
  qint64 addressSpaceBytes = 1024LL * 1024 * 1024;
  int cpuSeconds = 120;
  // A child that is starved of CPU by other work still gets its time; one that hangs does not.
  std::chrono::milliseconds wallTime{std::chrono::minutes(10)};
};

struct CheckedCover {
  QByteArray bytes;  // written by the server: no metadata of the original survives
  QString extension;
};

struct CheckedMedia {
  ProbedAudio audio;
  std::optional<CheckedCover> cover;
};

// Probes the audio file and re-encodes the cover (when one is given) in a child process. Throws
// MediaRefused for a file that is not taken, with the reason to show; a child that dies, overruns
// or answers nonsense refuses the file too. Blocks: call it away from the serving thread.
CheckedMedia checkMedia(const MediaCheckLimits& limits, const QString& audioPath, const QByteArray& cover = {});

// Reads the audio file's tags and stated length (nothing decoded) in a child process, under the
// same limits. Throws MediaRefused for a file that cannot be read. Blocks.
TaggedAudio checkTags(const MediaCheckLimits& limits, const QString& audioPath);

// The check-media command of the child: the arguments after the command, the cover on standard
// input, the verdict as one JSON object on standard output. Returns the exit status.
int runMediaCheck(const QStringList& arguments);

}  // namespace orvane::server
