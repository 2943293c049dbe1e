// Seeking in every format a song may be uploaded in, streamed from the reference server over
// loopback and opened from a file, with the real player. The files are encoded for the test by
// Debian's ffmpeg; the sound goes to the null sink of the test run's private sound server.
#include "mpv_audio_player.h"

#include "media/media_files.h"

#include "support/encoded_audio.h"
#include "support/server_thread.h"
#include "support/event_loop.h"
#include "support/pending.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// Used three ways: as whole seconds (12) for the encoder, as 12000 ms for the expected duration,
// and as the base for the seek targets of 7200 ms and 11500 ms.
constexpr auto songLength = 12s;

struct Format {
  const char* name;
  const char* extension;
  QStringList encoder;  // ffmpeg's output options
};

// A 12-second tone in the format, encoded once per run.
QByteArray toneBytes(const QTemporaryDir& folder, const Format& format)
{
  // The length goes to the encoder as a whole number of seconds, so songLength must stay a whole
  // count of seconds.
  return fileBytes(orvane::testing::encodedTone(folder.path(), QStringLiteral("tone.") + QLatin1String(format.extension), format.encoder,
                               static_cast<int>(songLength.count())));
}

enum class Source { Streamed, File };

struct SeekCase {
  Format format;
  Source source;
};

// gtest calls this to show the parameter in failure messages, for example "Opus streamed".
void PrintTo(const SeekCase& c, std::ostream* out)
{
  *out << c.format.name << (c.source == Source::Streamed ? " streamed" : " from a file");
}

class Seeking : public ::testing::TestWithParam<SeekCase> {
public:
  static void SetUpTestSuite()
  {
    encoded = std::make_unique<QTemporaryDir>();
    server = std::make_unique<ServerThread>(false);
  }
  static void TearDownTestSuite()
  {
    server.reset();
    encoded.reset();
  }

protected:
  // Static members are shared by every case of the suite: they are created once in SetUpTestSuite
  // and released in TearDownTestSuite, the server before the folder.
  static inline std::unique_ptr<QTemporaryDir> encoded;
  static inline std::unique_ptr<ServerThread> server;
  // gtest builds the fixture anew for each case, so each case opens its song on a fresh player.
  MpvAudioPlayer player;
};

TEST_P(Seeking, KnowsTheLengthSeeksToSixtyPercentAndPlaysToTheEnd)
{
  const SeekCase& c = GetParam();
  const QByteArray audio = toneBytes(*encoded, c.format);
  ASSERT_FALSE(audio.isEmpty()) << "ffmpeg could not encode " << c.format.name;
  QString name;
  QString path;
  // The lambda fills name and path, and the test reads both after the call returns.
  server->onServerThread([&] {
    const auto& context = server->app().context();
    name = server::storeMedia(context, server::MediaKind::Audio, audio, QLatin1String(c.format.extension));
    path = server::mediaPath(context, server::MediaKind::Audio, name);
  });
  // Both sources lead to the same stored bytes: the server's URL for the media, or the file the
  // server stored it in.
  const QUrl source = c.source == Source::Streamed
                          ? QUrl(server->baseUrl() + server::mediaUrlPath(server::MediaKind::Audio, name))
                          : QUrl::fromLocalFile(path);

  finished(player.open(source, 0ms, {}));
  ASSERT_TRUE(runUntil([&] { return player.duration().has_value(); }));
  // Allows 500 ms either way around 12000 ms, because the length that a container reports can
  // differ from the encoded length.
  EXPECT_NEAR(double(player.duration()->count()), double(std::chrono::milliseconds(songLength).count()), 500.0);

  player.play();
  // Waiting for a position past zero makes sure playback has started before the seek is sent.
  ASSERT_TRUE(runUntil([&] { return player.state().playing && player.position() > 0ms; }));
  // Multiplying before dividing keeps the integer milliseconds exact: 12000 * 6 / 10 = 7200 ms.
  const auto target = std::chrono::milliseconds(songLength) * 6 / 10;
  player.seek(target);
  ASSERT_TRUE(runUntil([&] { return player.position() >= target; })) << "the seek was ignored";
  // With a target of 7200 ms, the position must be at least 7200 ms and below 8200 ms.
  EXPECT_LT(player.position() - target, 1000ms);

  // Seeking to 11500 ms leaves half a second to play, so the Completed state should follow soon.
  player.seek(std::chrono::milliseconds(songLength) - 500ms);
  ASSERT_TRUE(runUntil([&] { return player.state().processing == ProcessingState::Completed; }));
}

// allCases pairs each of these six formats with both sources, which gives twelve cases.
const Format formats[] = {
    {"Mp3", "mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k")}},
    {"OggVorbis", "ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
    {"Opus", "opus", {QStringLiteral("-c:a"), QStringLiteral("libopus")}},
    {"Flac", "flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}},
    {"AacInMp4", "m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}},
    {"Wav", "wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}},
};

std::vector<SeekCase> allCases()
{
  std::vector<SeekCase> cases;
  for (const Format& format : formats) {
    cases.push_back({format, Source::Streamed});
    cases.push_back({format, Source::File});
  }
  return cases;
}

// gtest case names allow only letters, digits and underscores, which gives names such as
// Mp3Streamed or FlacFromFile.
INSTANTIATE_TEST_SUITE_P(Formats, Seeking, ::testing::ValuesIn(allCases()), [](const auto& info) {
  return std::string(info.param.format.name) + (info.param.source == Source::Streamed ? "Streamed" : "FromFile");
});

}  // namespace
