// The child process that looks at uploads: whatever becomes of it, the server only ever gets a
// verdict or a refusal, and hostile files never get further than the child.
#include "media/media_check.h"

#include "support/encoded_audio.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The one reason every broken-checker case expects, however the child failed.
const QString unreadable = QStringLiteral("This file could not be read as audio.");

// Limits that name the orvane-server binary beside the test executable as the checker. Every other
// field keeps its default.
server::MediaCheckLimits realChecker()
{
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-server")};
}

// Turns checkMedia's outcome into a string: empty when the media is accepted, and the refusal's
// reason otherwise, so each case needs a single comparison. Only MediaRefused is caught, so any
// other exception still fails the test.
QString refusalOf(const server::MediaCheckLimits& limits, const QString& audio, const QByteArray& cover = {})
{
  try {
    server::checkMedia(limits, audio, cover);
    return {};
  } catch (const server::MediaRefused& refusal) {
    return refusal.reason();
  }
}

// One way the checker can go wrong. It is either a shell script run as the checker program, or the
// real binary under a tighter address-space limit. When cover is set, it is sent along with the
// audio.
struct BrokenChecker {
  const char* name;
  const char* script;      // a stand-in for the child; none: the real one under the limits below
  qint64 addressSpaceBytes;
  QByteArray cover = {};
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const BrokenChecker& c, std::ostream* out) { *out << c.name; }

class BrokenCheckers : public ::testing::TestWithParam<BrokenChecker> {};

TEST_P(BrokenCheckers, RefuseTheFileWithoutTakingTheServerAlong)
{
  const BrokenChecker& c = GetParam();
  QTemporaryDir folder;
  // A real one-second MP3, so any refusal comes from how the checker behaves and not from the
  // file.
  const QString audio = encodedTone(folder.path(), QStringLiteral("tone.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 1);
  ASSERT_FALSE(audio.isEmpty());
  server::MediaCheckLimits limits = realChecker();
  limits.addressSpaceBytes = c.addressSpaceBytes;
  // When a script is given, it is written to the temporary folder as an owner-executable shell
  // file and becomes the program that checkMedia runs.
  if (c.script) {
    limits.program = folder.filePath(QStringLiteral("checker.sh"));
    QFile script(limits.program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\n") + c.script + '\n');
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  EXPECT_EQ(refusalOf(limits, audio, c.cover), unreadable);
}

// The cases cover a crash by signal, malformed JSON, a reply with fields missing, a non-zero exit,
// a reply that leaves out the cover it was sent, a duration past the allowed maximum, and the real
// binary held to 24 MiB. Every case except the last keeps the default address-space limit.
INSTANTIATE_TEST_SUITE_P(
    MediaCheck, BrokenCheckers,
    ::testing::Values(BrokenChecker{"dies_of_a_memory_fault", "kill -SEGV $$", server::MediaCheckLimits().addressSpaceBytes},
                      BrokenChecker{"answers_nonsense", "echo '{\"extension\": 7'", server::MediaCheckLimits().addressSpaceBytes},
                      BrokenChecker{"answers_a_song_of_no_length", "echo '{\"extension\": \"mp3\"}'",
                                    server::MediaCheckLimits().addressSpaceBytes},
                      BrokenChecker{"fails", "exit 3", server::MediaCheckLimits().addressSpaceBytes},
                      // What a child taken over by its file might say: taken as nothing.
                      BrokenChecker{"answers_without_the_cover_it_was_sent",
                                    "echo '{\"extension\": \"mp3\", \"duration_ms\": 1000, \"waveform\": []}'",
                                    server::MediaCheckLimits().addressSpaceBytes, "cover"},
                      BrokenChecker{"answers_a_song_longer_than_allowed",
                                    "echo '{\"extension\": \"mp3\", \"duration_ms\": 99999999999, \"waveform\": []}'",
                                    server::MediaCheckLimits().addressSpaceBytes},
                      // The real child, with less room than it needs: the limit holds.
                      BrokenChecker{"runs_out_of_address_space", nullptr, 24 * 1024 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

// A real two-second FLAC goes through the real checker. The duration may be 50 ms either side of
// 2000, loudness must be measured, and since no cover is sent, none comes back.
TEST(MediaCheck, MeasuresARealSongUnderItsLimits)
{
  QTemporaryDir folder;
  const QString audio = encodedTone(folder.path(), QStringLiteral("tone.flac"), {QStringLiteral("-c:a"), QStringLiteral("flac")}, 2);
  const server::CheckedMedia checked = server::checkMedia(realChecker(), audio);
  EXPECT_EQ(checked.audio.extension, QStringLiteral("flac"));
  EXPECT_NEAR(double(checked.audio.durationMs), 2000.0, 50.0);
  EXPECT_TRUE(checked.audio.loudnessLufs.has_value());
  EXPECT_FALSE(checked.cover.has_value());
}

// Seeded damage to real files of every accepted format: header fields overwritten with extreme
// values, bytes flipped, pieces cut out or repeated. Each file is measured or refused.
TEST(MediaCheck, DamagedFilesAreMeasuredOrRefusedOneByOne)
{
  QTemporaryDir folder;
  const QList<std::pair<QString, QStringList>> formats{
      {QStringLiteral("tone.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}},
      {QStringLiteral("tone.ogg"), {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
      {QStringLiteral("tone.opus"), {QStringLiteral("-c:a"), QStringLiteral("libopus")}},
      {QStringLiteral("tone.flac"), {QStringLiteral("-c:a"), QStringLiteral("flac")}},
      {QStringLiteral("tone.m4a"), {QStringLiteral("-c:a"), QStringLiteral("aac")}},
      {QStringLiteral("tone.wav"), {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}},
  };
  // A fixed seed gives the same damage on every run, so a file that fails can be made again.
  QRandomGenerator random(20261217);
  const server::MediaCheckLimits limits = realChecker();
  for (const auto& [name, encoder] : formats) {
    const QByteArray original = fileBytes(encodedTone(folder.path(), name, encoder, 1));
    ASSERT_FALSE(original.isEmpty()) << name.toStdString();
    // Eight rounds per format go through the four kinds of damage twice, with fresh random
    // positions each time.
    for (int round = 0; round < 8; ++round) {
      QByteArray damaged = original;
      // Returns a random index in [0, within). within is raised to at least 1 so the bound stays
      // positive, for example when size/2 is 0 for a tiny file.
      const auto at = [&](qsizetype within) { return qsizetype(random.bounded(quint32(std::max<qsizetype>(1, within)))); };
      switch (round % 4) {
      case 0:  // a length or count field near the start set to its largest value
        // Four 0xff bytes go at a random offset below 256, or below size-4 for a short file, so
        // all four bytes land inside the data. For a 100-byte file the offset is under 96.
        damaged.replace(at(std::min<qsizetype>(256, damaged.size() - 4)), 4, QByteArray(4, '\xff'));
        break;
      case 1:
        // Sixteen random positions get random byte values, and the same position may be hit more
        // than once.
        for (int flip = 0; flip < 16; ++flip)
          damaged[at(damaged.size())] = char(random.bounded(256));
        break;
      case 2:
        // Cuts out a random length below half the file, starting at a random point in its first
        // half. The length may be zero.
        damaged.remove(at(damaged.size() / 2), at(damaged.size() / 2));
        break;
      case 3: {
        const qsizetype from = at(damaged.size() / 2);
        // Takes up to 512 bytes from a point in the first half, or fewer near the end, and inserts
        // eight copies of them at that same point.
        damaged.insert(from, damaged.mid(from, 512).repeated(8));
        break;
      }
      }
      // The name carries the round and the format, for example damaged-3-tone.ogg, so a failure
      // message points at one file.
      const QString path = folder.filePath(QStringLiteral("damaged-%1-%2").arg(round).arg(name));
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(damaged);
      file.close();
      // Either outcome passes, but an accepted file must have a positive duration and a refused
      // one a non-empty reason. A crash or any other exception fails the test.
      try {
        const server::CheckedMedia checked = server::checkMedia(limits, path);
        EXPECT_GT(checked.audio.durationMs, 0) << path.toStdString();
      } catch (const server::MediaRefused& refusal) {
        EXPECT_FALSE(refusal.reason().isEmpty()) << path.toStdString();
      }
    }
  }
}

}  // namespace
