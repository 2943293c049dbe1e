// Two songs 16 LU apart, as heard: a 1 kHz tone made by ffmpeg at two levels, measured the way the
// reference server measures uploads, then played one after the other by the real libmpv player
// with and without the levelling gain, each recorded from the monitor of the sound server's null
// sink with parec and measured again (EBU R128 integrated loudness). Prints the loudness of each
// recording and the distance between the two songs.
#include "mpv_audio_player.h"

#include "features/player/model/loudness_levelling.h"

#include "media/audio_probe.h"
#include "media/media_check.h"

#include "support/encoded_audio.h"
#include "support/event_loop.h"
#include "support/pending.h"
#include "support/mono_wav.h"
#include "support/sink_recording.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

// The measurement reads whole files, as the server does, up to the longest song it takes.
const qint64 longestMs = server::MediaCheckLimits().maxDurationMs;


struct Song {
  const char* name;
  const char* level;  // ffmpeg's volume filter on its sine source (1/8 of full scale)
};

// Plays the file to its end with the given gain and gives the loudness of what was heard.
std::optional<double> heardLoudness(MpvAudioPlayer& player, const QString& file, double gainDb, const QString& folder)
{
  bench::SinkRecording recording;
  player.setGain(gainDb);
  auto opening = testing::start(player.open(QUrl::fromLocalFile(file), 0ms, {}));
  opening.finish();
  player.play();
  testing::runUntil([&] { return player.state().processing == ProcessingState::Completed; });
  testing::runUntil([] { return false; }, 300);  // the last of it leaves the sink
  return server::probeAudio(bench::writeMonoWav(recording.stop(), bench::sinkRate, folder + QStringLiteral("/heard.wav")), longestMs).loudnessLufs;
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  QTemporaryDir folder;
  const Song songs[] = {{"loud", "volume=12dB"}, {"quiet", "volume=-4dB"}};
  MpvAudioPlayer player;

  std::printf("%-6s %10s %10s %9s %14s %14s\n", "song", "file LUFS", "peak", "gain dB", "heard, off", "heard, on");
  double heard[2][2] = {};
  for (int i = 0; i < 2; ++i) {
    const QString file = testing::encodedTone(folder.path(), QString::fromLatin1(songs[i].name) + QStringLiteral(".flac"),
                                              {QStringLiteral("-af"), QString::fromLatin1(songs[i].level),
                                               QStringLiteral("-c:a"), QStringLiteral("flac")},
                                              testing::ToneSection{6, 0, 1000, bench::sinkRate});
    const server::ProbedAudio measured = server::probeAudio(file, longestMs);
    const double gain = LoudnessLevelling::gainDb(measured.loudnessLufs, measured.samplePeak);
    heard[i][0] = heardLoudness(player, file, 0.0, folder.path()).value_or(NAN);
    heard[i][1] = heardLoudness(player, file, gain, folder.path()).value_or(NAN);
    std::printf("%-6s %10.2f %10.3f %9.2f %14.2f %14.2f\n", songs[i].name, measured.loudnessLufs.value_or(NAN),
                measured.samplePeak.value_or(NAN), gain, heard[i][0], heard[i][1]);
  }
  std::printf("apart, levelling off: %.2f LU; levelling on: %.2f LU\n", std::abs(heard[0][0] - heard[1][0]),
              std::abs(heard[0][1] - heard[1][1]));
  return 0;
}
