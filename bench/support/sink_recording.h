#pragma once

// What the private sound server's null sink plays (tests/support/with_sound_server.sh), recorded
// from its monitor by parec as mono 32-bit floats.
#include "recorded_tone.h"

#include <QProcess>
#include <QString>

#include <utility>
#include <vector>

namespace orvane::bench {

// The null sink's own rate, so parec does not resample.
inline constexpr int sinkRate = 44100;

// Records from construction until stop().
class SinkRecording {
public:
  explicit SinkRecording(QString path) : path_(std::move(path))
  {
    parec_.setStandardOutputFile(path_);
    parec_.start(QStringLiteral("parec"), {QStringLiteral("--device=null.monitor"), QStringLiteral("--format=float32le"),
                                           QStringLiteral("--rate=%1").arg(sinkRate), QStringLiteral("--channels=1"),
                                           QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")});
    parec_.waitForStarted(5000);
  }

  std::vector<float> stop()
  {
    parec_.terminate();
    parec_.waitForFinished(5000);
    return readFloats(path_);
  }

private:
  QString path_;
  QProcess parec_;
};

}  // namespace orvane::bench
