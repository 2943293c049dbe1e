// The real player on a machine without a sound output (the test runs with no sound server): an
// open fails with a reason instead of playing into nothing.
#include "mpv_audio_player.h"

#include "support/pending.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

QCoro::Task<QString> openingFailure(AudioPlayer& player, QUrl source)
{
  try {
    co_await player.open(source, 0ms, {});
  } catch (const std::exception& error) {
    co_return QString::fromUtf8(error.what());
  }
  co_return QString();
}

// A second of silence as 16-bit mono WAV at 8 kHz.
QByteArray silentWav()
{
  const quint32 samples = 8000;
  const quint32 dataBytes = samples * 2;
  QByteArray wav;
  const auto put32 = [&wav](quint32 value) { for (int i = 0; i < 4; ++i) wav.append(char((value >> (8 * i)) & 0xff)); };
  const auto put16 = [&wav](quint16 value) { wav.append(char(value & 0xff)).append(char(value >> 8)); };
  wav.append("RIFF");
  put32(36 + dataBytes);
  wav.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(16000);
  put16(2);
  put16(16);
  wav.append("data");
  put32(dataBytes);
  wav.append(QByteArray(int(dataBytes), '\0'));
  return wav;
}

TEST(NoSoundDevice, AnOpenFailsWithTheReason)
{
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("silence.wav")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(silentWav());
  file.close();

  MpvAudioPlayer player;
  // The engine tries every sound output it knows before it gives up, which takes seconds on a
  // loaded machine; the player's own limit on an open is 20 s.
  auto opening = start(openingFailure(player, QUrl::fromLocalFile(file.fileName())));
  ASSERT_TRUE(opening.finish());
  EXPECT_EQ(opening.value(), MpvAudioPlayer::noOutputDevice);
  player.play();  // nothing to play, nothing to crash
  flushEvents();
  EXPECT_FALSE(player.state().playing);
}

}  // namespace
