// The real player over libmpv with a demo song from the reference server, which runs on a
// thread of its own. The sound goes to the null sink of the test run's private sound server.
#include "mpv_audio_player.h"


#include "support/server_thread.h"
#include "support/event_loop.h"
#include "support/http_probe.h"
#include "support/pending.h"
#include "support/qt_printers.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

struct RealPlayer : ::testing::Test {
  static inline std::unique_ptr<ServerThread> server;
  static inline QStringList songUrls;
  static inline QString songFile;
  MpvAudioPlayer player;

  static void SetUpTestSuite()
  {
    server = std::make_unique<ServerThread>();
    HttpProbe http(server->baseUrl());
    const QString token = http.postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), QStringLiteral("demo@orvane.test")},
                                                                        {QStringLiteral("password"), QStringLiteral("demo-password")}})
                              .json().value(QStringLiteral("token")).toString();
    for (const QJsonValue song : http.get(QStringLiteral("/song/list"), token).json().value(QStringLiteral("items")).toArray())
      songUrls << server->baseUrl() + song[QStringLiteral("song_url")].toString();
    const QString name = QUrl(songUrls.value(0)).fileName();
    server->onServerThread([&] { songFile = server->app().context().mediaFolder(QStringLiteral("audio")) + u'/' + name; });
  }
  static void TearDownTestSuite() { server.reset(); }
};

TEST_F(RealPlayer, StreamsASongFromTheServer)
{
  ASSERT_FALSE(songUrls.isEmpty());
  finished(player.open(QUrl(songUrls.first()), 0ms, {QStringLiteral("s"), QStringLiteral("Title"), {}, {}}));
  EXPECT_EQ(player.state().processing, ProcessingState::Ready);
  ASSERT_TRUE(runUntil([&] { return player.duration().has_value(); }));
  player.play();
  ASSERT_TRUE(runUntil([&] { return player.state().playing && player.position() > 0ms; }));
  EXPECT_EQ(player.nowPlaying().title, QStringLiteral("Title"));
}

TEST_F(RealPlayer, OpensAFileReportsItsLengthPlaysSeeksAndEnds)
{
  finished(player.open(QUrl::fromLocalFile(songFile), 0ms, {QStringLiteral("s"), QStringLiteral("Title"), {}, {}}));
  EXPECT_EQ(player.state().processing, ProcessingState::Ready);
  // A stream's length may become known only after the open.
  ASSERT_TRUE(runUntil([&] { return player.duration().has_value(); }));
  const auto length = *player.duration();
  EXPECT_GT(length.count(), 10'000);

  player.play();
  ASSERT_TRUE(runUntil([&] { return player.state().playing && player.position() > 0ms; }));

  // Near the end, so the song finishes within a moment.
  player.seek(length - 400ms);
  ASSERT_TRUE(runUntil([&] { return player.state().processing == ProcessingState::Completed; }));
}

// The equaliser set, moved band by band and turned off while a song plays: the song plays on
// throughout, from where it was, with no error.
TEST_F(RealPlayer, TheEqualiserChangesWhileTheSongPlaysOn)
{
  QStringList errors;
  QObject::connect(&player, &AudioPlayer::errorOccurred, [&](int, const QString& message) { errors << message; });
  finished(player.open(QUrl::fromLocalFile(songFile), 0ms, {QStringLiteral("s"), QStringLiteral("Title"), {}, {}}));
  player.play();
  ASSERT_TRUE(runUntil([&] { return player.state().sounds() && player.position() > 200ms; }));

  Equalisation equalisation{-6, {}};
  for (const double centre : {31.0, 62.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0})
    equalisation.filters.append({EqualiserFilter::Type::Peak, centre, 0, 1.41});
  player.setEqualisation(equalisation);
  for (int step = 0; step < 10; ++step) {
    const auto before = player.position();
    equalisation.filters[step].gainDb = step % 2 ? -6 : 6;
    player.setEqualisation(equalisation);
    ASSERT_TRUE(runUntil([&] { return player.position() > before + 50ms; })) << "step " << step;
    EXPECT_TRUE(player.state().sounds()) << "step " << step;
  }
  const auto before = player.position();
  player.setEqualisation(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return player.position() > before + 50ms; }));
  EXPECT_TRUE(player.state().sounds());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The queue gives the hint before the open when a song is picked, and after it when the song
// after becomes known later (a join, a change to the queue).
// While the engine starts (a fresh player's first open waits for libmpv to load), the hint waits
// for the open to have the engine too.
enum class HintGiven { beforeTheOpen, whileTheEngineStarts, afterTheOpen };

// Played from the first song near its end into the second, given as the hint.
void expectToGoOnIntoTheHint(MpvAudioPlayer& player, const QStringList& songUrls, HintGiven given)
{
  const NextAudio hint{QUrl(songUrls[1]), {QStringLiteral("second"), {}, {}, {}}};
  if (given == HintGiven::beforeTheOpen)
    player.setNext(hint);
  auto opening = start(player.open(QUrl(songUrls[0]), 0ms, {QStringLiteral("first"), {}, {}, {}}));
  if (given == HintGiven::whileTheEngineStarts)
    player.setNext(hint);
  ASSERT_TRUE(opening.finish());
  opening.take();
  if (given == HintGiven::afterTheOpen)
    player.setNext(hint);
  ASSERT_TRUE(runUntil([&] { return player.duration().has_value(); }));
  bool completed = false;
  const auto watching = QObject::connect(&player, &AudioPlayer::stateChanged, &player, [&] {
    completed = completed || player.state().processing == ProcessingState::Completed;
  });
  const auto stopWatching = qScopeGuard([&] { QObject::disconnect(watching); });  // the flag lives here
  QSignalSpy advanced(&player, &AudioPlayer::advanced);
  player.play();
  player.seek(*player.duration() - 500ms);
  ASSERT_TRUE(runUntil([&] { return advanced.count() == 1; }));
  EXPECT_EQ(player.nowPlaying().id, QStringLiteral("second"));
  EXPECT_FALSE(completed) << "no end between the two";
  ASSERT_TRUE(runUntil([&] { return player.position() > 200ms && player.duration().has_value(); }));
  EXPECT_TRUE(player.state().sounds());
  EXPECT_LT(player.position(), 5000ms) << "the second song plays from its start";
}

TEST_F(RealPlayer, GoesOnIntoTheHintedAudioWithoutStoppingAndReportsIt)
{
  ASSERT_GE(songUrls.size(), 2);
  // The fresh player's engine starts with the first open.
  for (const HintGiven given : {HintGiven::whileTheEngineStarts, HintGiven::afterTheOpen, HintGiven::beforeTheOpen}) {
    SCOPED_TRACE(given == HintGiven::whileTheEngineStarts ? "hint while the engine starts"
                 : given == HintGiven::afterTheOpen       ? "hint after the open"
                                                          : "hint before the open");
    expectToGoOnIntoTheHint(player, songUrls, given);
  }
}

// The end of the song before must not keep the next song's hint out: the join after it would be an
// open at the end, with the last of the sound cut off.
TEST_F(RealPlayer, GoesOnIntoTheHintedAudioAlsoAfterASongThatPlayedToItsEnd)
{
  ASSERT_GE(songUrls.size(), 2);
  finished(player.open(QUrl(songUrls[1]), 0ms, {}));
  ASSERT_TRUE(runUntil([&] { return player.duration().has_value(); }));
  player.play();
  player.seek(*player.duration() - 300ms);
  ASSERT_TRUE(runUntil([&] { return player.state().processing == ProcessingState::Completed; }));
  expectToGoOnIntoTheHint(player, songUrls, HintGiven::beforeTheOpen);
}

// After a join the song crossed into goes on into a hint given while it plays, and without one
// plays to its end like any last song.
TEST_F(RealPlayer, TheSongCrossedIntoGoesOnIntoALaterHintOrEnds)
{
  ASSERT_GE(songUrls.size(), 3);
  for (const bool hinted : {true, false}) {
    SCOPED_TRACE(hinted ? "a hint given after the join" : "no hint after the join");
    expectToGoOnIntoTheHint(player, songUrls, HintGiven::beforeTheOpen);
    if (::testing::Test::HasFatalFailure())
      return;
    if (hinted)
      player.setNext(NextAudio{QUrl(songUrls[2]), {QStringLiteral("third"), {}, {}, {}}});
    QSignalSpy advanced(&player, &AudioPlayer::advanced);
    player.seek(*player.duration() - 500ms);
    if (hinted) {
      ASSERT_TRUE(runUntil([&] { return advanced.count() == 1; }));
      EXPECT_EQ(player.nowPlaying().id, QStringLiteral("third"));
    } else {
      ASSERT_TRUE(runUntil([&] { return player.state().processing == ProcessingState::Completed; }));
      EXPECT_EQ(advanced.count(), 0);
      EXPECT_EQ(player.nowPlaying().id, QStringLiteral("second"));
    }
    player.setNext(std::nullopt);
  }
}

TEST_F(RealPlayer, ANewerOpenInterruptsAnUnfinishedOne)
{
  ASSERT_GE(songUrls.size(), 2);
  auto older = start([this]() -> QCoro::Task<QString> {
    try {
      co_await player.open(QUrl(songUrls[0]), 0ms, {});
      co_return QStringLiteral("opened");
    } catch (const LoadInterrupted&) {
      co_return QStringLiteral("interrupted");
    }
  }());
  auto newer = start(player.open(QUrl(songUrls[1]), 2000ms, {}));
  ASSERT_TRUE(older.finish());
  ASSERT_TRUE(newer.finish());
  EXPECT_EQ(older.value(), QStringLiteral("interrupted"));
  EXPECT_EQ(player.state().processing, ProcessingState::Ready);
}

TEST_F(RealPlayer, AnAddressWithoutAudioFailsWithAReason)
{
  auto opening = start([this]() -> QCoro::Task<QString> {
    try {
      co_await player.open(QUrl(server->baseUrl() + QStringLiteral("/media/audio/0123456789abcdef0123456789abcdef.ogg")), 0ms, {});
      co_return QStringLiteral("opened");
    } catch (const LoadInterrupted&) {
      co_return QStringLiteral("interrupted");
    } catch (const std::runtime_error& error) {
      co_return QString::fromUtf8(error.what());
    }
  }());
  ASSERT_TRUE(opening.finish());
  EXPECT_NE(opening.value(), QStringLiteral("opened"));
  EXPECT_NE(opening.value(), QStringLiteral("interrupted"));
  EXPECT_FALSE(opening.value().isEmpty());
}

}  // namespace
