// Streams that break off part-way, with the player core and the real player over libmpv. The
// reference server runs on a thread of its own behind a proxy that ends one reply early and then
// refuses every connection, as a server that went away: libmpv's own attempts to reconnect (about
// eleven seconds of them) fail, and it reads the rest as the end of the audio. The song must stay
// current, paused where it broke, until play opens it there again. The sound goes to the null sink
// of the test run's private sound server.
#include "mpv_audio_player.h"

#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/playback_error.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "shell/feature_seams.h"

#include "media/media_files.h"

#include "support/cutting_proxy.h"
#include "support/encoded_audio.h"
#include "support/event_loop.h"
#include "support/fakes/fake_preferences.h"
#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/server_thread.h"
#include "support/virtual_clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// WAV's length is in its head, and a part of its file is as much of its time. Mono at 8 kHz keeps
// the files small.
constexpr int sampleRate = 8000;
const QStringList wavEncoder{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-fflags"),
                             QStringLiteral("+bitexact")};
const QStringList vorbisEncoder{QStringLiteral("-c:a"), QStringLiteral("libvorbis")};
// An MP3 without the frame that tells its length: libmpv estimates it from the bit rate of its
// start, which, silent, makes the estimate several times the real length.
const QStringList estimatedLengthEncoder{QStringLiteral("-af"), QStringLiteral("volume=enable='lt(t,1)':volume=0"),
                                         QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                                         QStringLiteral("0"), QStringLiteral("-write_xing"), QStringLiteral("0")};

// libmpv tries to reconnect for about eleven seconds before it gives up on a stream.
constexpr int breakWaitMs = 40000;

struct StoredSong {
  SongModel song;
  QString path;  // on the server, from its media folder
  std::chrono::milliseconds length;
  qint64 bytes;
};

class BrokenStream : public ::testing::Test {
public:
  static void SetUpTestSuite()
  {
    encoded = std::make_unique<QTemporaryDir>();
    server = std::make_unique<ServerThread>(false);
    songs[QStringLiteral("short")] = store(QStringLiteral("short"), QStringLiteral("wav"), wavEncoder, 2);
    songs[QStringLiteral("long")] = store(QStringLiteral("long"), QStringLiteral("wav"), wavEncoder, 12);
    songs[QStringLiteral("vorbis")] = store(QStringLiteral("vorbis"), QStringLiteral("ogg"), vorbisEncoder, 12);
    songs[QStringLiteral("estimated")] =
        store(QStringLiteral("estimated"), QStringLiteral("mp3"), estimatedLengthEncoder, 4, 44100);
  }
  static void TearDownTestSuite()
  {
    server.reset();
    encoded.reset();
  }

protected:
  static StoredSong store(const QString& id, const QString& extension, const QStringList& encoder, int seconds,
                          int rate = sampleRate)
  {
    const QByteArray audio = fileBytes(encodedTone(encoded->path(), id + u'.' + extension, encoder,
                                                   ToneSection{seconds, 0, 440, rate}));
    QString name;
    server->onServerThread([&] { name = server::storeMedia(server->app().context(), server::MediaKind::Audio, audio, extension); });
    SongModel song;
    song.id = id;
    song.songName = id;
    return {song, server::mediaUrlPath(server::MediaKind::Audio, name), std::chrono::seconds(seconds), audio.size()};
  }
  SongModel song(const QString& id) const
  {
    SongModel song = songs.value(id).song;
    song.songUrl = proxy.baseUrl() + songs.value(id).path;
    return song;
  }

  static inline std::unique_ptr<QTemporaryDir> encoded;
  static inline std::unique_ptr<ServerThread> server;
  static inline QHash<QString, StoredSong> songs;

  // Declared first so it goes last: the proxy closing its connections ends libmpv's reads.
  std::shared_ptr<MpvAudioPlayer> player = std::make_shared<MpvAudioPlayer>();
  CuttingProxy proxy{quint16(QUrl(server->baseUrl()).port())};
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  // Nobody signs in: the device channel stays closed.
  FakePreferences preferences;
  state::Container container{withFeatureSeams(
      {state::overrideWith(audioPlayerProvider, std::shared_ptr<AudioPlayer>(player)),
       state::overrideWith(state::clockProvider, std::shared_ptr<Clock>(clock)),
       state::overrideWith(remoteLocalRepositoryProvider, std::make_shared<RemoteLocalRepository>(preferences)),
       state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences))})};

  std::shared_ptr<CurrentSong> current() { return container.readHolder(currentSongProvider); }
  QString currentId() { return container.read(currentSongProvider).value_or(SongModel{}).id; }
  // Plays the queue from its first song.
  Pending<void> playQueue(const QStringList& ids)
  {
    QList<SongModel> queue;
    for (const QString& id : ids)
      queue << song(id);
    container.readHolder(playQueueProvider)->setQueue(queue);
    return start(current()->playOrToggle(queue.first()));
  }
  void breakReply(const QString& id, double arriving)
  {
    proxy.breakReply(QUrl(song(id).songUrl).fileName(), qint64(double(songs.value(id).bytes) * arriving));
  }
};

struct BreakCase {
  const char* name;
  QStringList queue;  // played from its first song
  QString broken;     // the song whose stream breaks off
  double arriving;    // the part of its file that arrives
  // Where playback pauses: at the cut; or at the start, for a song whose stream broke while it was
  // opened ahead of its turn, whose length libmpv could then only guess.
  std::chrono::milliseconds pausedAt;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class BreakingStream : public BrokenStream, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakingStream, KeepsTheSongPausedWhereItBrokeAndPlayGoesOnFromThere)
{
  const BreakCase& c = GetParam();
  breakReply(c.broken, c.arriving);
  // The first open may itself wait out libmpv's attempts to reconnect.
  auto playing = playQueue(c.queue);
  ASSERT_TRUE(playing.finish(breakWaitMs));
  playing.take();

  ASSERT_TRUE(runUntil([&] { return container.read(playbackErrorProvider).has_value(); }, breakWaitMs))
      << "the break was never reported; the current song is " << currentId().toStdString() << ", at "
      << player->position().count() << " ms, playing: " << player->state().playing
      << ", completed: " << (player->state().processing == ProcessingState::Completed);
  EXPECT_EQ(container.read(playbackErrorProvider)->message, CurrentSong::playbackStopped);
  EXPECT_EQ(currentId(), c.broken) << "the broken song stays current";
  EXPECT_FALSE(player->state().playing);
  const auto brokeAt = player->position();
  EXPECT_NEAR(double(brokeAt.count()), double(c.pausedAt.count()), 1000.0);
  const auto length = songs.value(c.broken).length;
  if (player->duration())
    EXPECT_NEAR(double(player->duration()->count()), double(length.count()), 500.0) << "no length guessed from a part";

  proxy.letThrough();
  auto resuming = start(current()->togglePlay());
  ASSERT_TRUE(resuming.finish());
  ASSERT_TRUE(runUntil([&] { return player->state().sounds(); }));
  EXPECT_NEAR(double(player->position().count()), double(brokeAt.count()), 1000.0) << "play goes on where it broke";
  ASSERT_TRUE(player->duration().has_value());
  EXPECT_NEAR(double(player->duration()->count()), double(length.count()), 500.0);
  ASSERT_TRUE(runUntil([&] { return player->position() > brokeAt + 1s; })) << "the audio after the break plays";
  EXPECT_EQ(currentId(), c.broken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakingStream,
    ::testing::Values(
        BreakCase{"NothingFollows", {QStringLiteral("long")}, QStringLiteral("long"), 1.0 / 6, 2s},
        BreakCase{"TheNextSongWaits", {QStringLiteral("long"), QStringLiteral("short")}, QStringLiteral("long"), 1.0 / 6, 2s},
        // It breaks while it plays: playback catches up with the reader, which gives up later.
        BreakCase{"WhilePlaying", {QStringLiteral("long")}, QStringLiteral("long"), 0.75, 9s},
        // Its stream broke while the song before played: when its turn comes, it has not begun.
        BreakCase{"TheSongCrossedInto", {QStringLiteral("long"), QStringLiteral("vorbis")}, QStringLiteral("vorbis"), 0.5, 0s}),
    [](const auto& info) { return std::string(info.param.name); });

// A connection that breaks while the server is still there: libmpv opens the stream again where it
// broke and the song plays on, with no message.
TEST_F(BrokenStream, AStreamReopenedWhereItBrokePlaysOn)
{
  breakReply(QStringLiteral("long"), 1.0 / 6);
  auto playing = playQueue({QStringLiteral("long")});
  ASSERT_TRUE(runUntil([&] { return proxy.refusing(); }));
  proxy.letThrough();
  ASSERT_TRUE(playing.finish(breakWaitMs));
  playing.take();
  ASSERT_TRUE(runUntil([&] { return player->position() > 3s; }, breakWaitMs));
  EXPECT_TRUE(player->state().playing);
  EXPECT_FALSE(container.read(playbackErrorProvider).has_value());
  EXPECT_EQ(currentId(), QStringLiteral("long"));
}

// A song whose whole stream came ends where it ends, however long libmpv guessed it to be, and the
// next one follows. Nothing breaks, so the proxy lets everything through.
TEST_F(BrokenStream, AnEndBeforeAnEstimatedLengthIsNoBreak)
{
  auto playing = playQueue({QStringLiteral("estimated"), QStringLiteral("short")});
  ASSERT_TRUE(playing.finish(breakWaitMs));
  playing.take();
  ASSERT_TRUE(runUntil([&] { return player->duration() > songs.value(QStringLiteral("estimated")).length + 3s; }))
      << "libmpv no longer estimates this length: the case is not shown";

  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("short") || container.read(playbackErrorProvider); },
                       breakWaitMs));
  EXPECT_FALSE(container.read(playbackErrorProvider).has_value()) << "a whole song was taken for a break";
  EXPECT_EQ(currentId(), QStringLiteral("short"));
  EXPECT_TRUE(runUntil([&] { return player->state().sounds(); }));
}

// The song crossed into shows its length, also when it is as long as the one before (here, itself
// again under "repeat one").
TEST_F(BrokenStream, TheSongCrossedIntoShowsItsLength)
{
  container.readHolder(playQueueProvider)->setRepeat(QueueRepeat::one);
  auto playing = playQueue({QStringLiteral("short")});
  ASSERT_TRUE(playing.finish(breakWaitMs));
  playing.take();
  ASSERT_TRUE(runUntil([&] { return player->duration().has_value(); }));
  QSignalSpy advanced(player.get(), &AudioPlayer::advanced);
  ASSERT_TRUE(runUntil([&] { return advanced.count() == 1; }, breakWaitMs));
  ASSERT_TRUE(runUntil([&] { return player->position() > 500ms; }));
  ASSERT_TRUE(player->duration().has_value()) << "0:00 shown as the length of the song playing";
  EXPECT_NEAR(double(player->duration()->count()), double(songs.value(QStringLiteral("short")).length.count()), 500.0);
}

}  // namespace
