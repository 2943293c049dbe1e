#pragma once

// What the private sound server's null sink plays (tests/support/with_sound_server.sh), recorded
// from its monitor by parec as mono 32-bit floats, with the time each piece arrived: parec asks
// for 10 ms of latency, so that time places the sound within a few milliseconds of when the sink
// played it.
#include <QObject>
#include <QProcess>

#include <chrono>
#include <cstring>
#include <vector>

namespace orvane::bench {

// The null sink's own rate, so parec does not resample.
inline constexpr int sinkRate = 44100;

// Records from construction until stop(); pieces arrive while the event loop runs.
class SinkRecording {
public:
  using Clock = std::chrono::steady_clock;

  SinkRecording()
  {
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { take(); });
    parec_.start(QStringLiteral("parec"), {QStringLiteral("--device=null.monitor"), QStringLiteral("--format=float32le"),
                                           QStringLiteral("--rate=%1").arg(sinkRate), QStringLiteral("--channels=1"),
                                           QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")});
    parec_.waitForStarted(5000);
  }

  std::vector<float> stop()
  {
    parec_.terminate();
    parec_.waitForFinished(5000);
    take();
    std::vector<float> samples(static_cast<size_t>(bytes_.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes_.constData(), samples.size() * sizeof(float));
    return samples;
  }

  // When the piece holding the sample arrived.
  Clock::time_point arrivalOf(size_t sample) const
  {
    for (const Arrival& arrival : arrivals_)
      if (arrival.samplesBefore > sample)
        return arrival.at;
    return arrivals_.empty() ? Clock::time_point{} : arrivals_.back().at;
  }

private:
  struct Arrival {
    size_t samplesBefore;  // recorded up to and with this piece
    Clock::time_point at;
  };

  void take()
  {
    bytes_.append(parec_.readAllStandardOutput());
    arrivals_.push_back({static_cast<size_t>(bytes_.size()) / sizeof(float), Clock::now()});
  }

  QProcess parec_;
  QByteArray bytes_;
  std::vector<Arrival> arrivals_;
};

}  // namespace orvane::bench
