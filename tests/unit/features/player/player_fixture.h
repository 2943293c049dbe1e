#pragma once

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/playback_error.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include "support/account_fixture.h"

namespace orvane::testing {

// A started app with the fake player, and songs A, B, C… to play.
struct PlayerFixture : AccountFixture {
  std::unique_ptr<state::Consumer> shell;

  void SetUp() override
  {
    AccountFixture::SetUp();
    startApp();
    shell = std::make_unique<state::Consumer>(*container);
    shell->watch(playQueueProvider, [] {});
  }
  void TearDown() override
  {
    shell.reset();
    AccountFixture::TearDown();
  }

  static SongModel song(const QString& id)
  {
    SongModel s;
    s.id = id;
    s.songName = QStringLiteral("Song ") + id;
    s.artist = QStringLiteral("Artist");
    s.songUrl = QStringLiteral("http://127.0.0.1:9/media/audio/") + id + QStringLiteral(".ogg");
    s.thumbnailUrl = QStringLiteral("http://127.0.0.1:9/media/covers/") + id + QStringLiteral(".png");
    return s;
  }
  static QList<SongModel> songs(const QStringList& ids)
  {
    QList<SongModel> list;
    for (const QString& id : ids)
      list.append(song(id));
    return list;
  }

  std::shared_ptr<CurrentSong> current() { return container->readHolder(currentSongProvider); }
  std::shared_ptr<PlayQueue> queue() { return container->readHolder(playQueueProvider); }
  QString currentId()
  {
    const auto playing = container->read(currentSongProvider);
    return playing ? playing->id : QString();
  }
  QStringList opens() const { return player->calls.filter(QStringLiteral("open ")); }
  qsizetype plays() const { return player->calls.count(QStringLiteral("play")); }
};

// As PlayerFixture, with a saved session that the app confirms at start (user u1).
struct SignedInPlayerFixture : PlayerFixture {
  void SetUp() override
  {
    keyStore.values.insert(AuthLocalRepository::tokenKey, QStringLiteral("tk"));
    // The app asks at once: the play queue follows the device channel, which follows the user.
    scriptUser(QStringLiteral("u1"));
    PlayerFixture::SetUp();
    ASSERT_TRUE(signedInAs(QStringLiteral("u1")));
  }
  // The server confirms the session as this user's.
  void signInAs(const QString& userId)
  {
    scriptUser(userId);
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(signedInAs(userId));
  }

private:
  void scriptUser(const QString& userId)
  {
    peer.script(ScriptedReply::json(200, QStringLiteral(R"({"id":"%1","name":"N","email":"e@x.test"})").arg(userId).toUtf8()));
  }
  bool signedInAs(const QString& userId)
  {
    return runUntil([&] {
      const auto user = container->read(currentUserProvider);
      return user.hasData() && *user.value() && (*user.value())->id == userId;
    });
  }
};

}  // namespace orvane::testing
