// Whole path from "play this song" to the player reporting that it plays: the player core with the
// real libmpv player, songs streamed from the reference server on loopback, and the same
// songs opened as files. Also the process's CPU time while a song plays, and first of all a song
// asked for while the audio engine is still being loaded, as in the program's first second.
#include "mpv_audio_player.h"

#include "core/constants/dot_env.h"
#include "core/state/state.h"
#include "features/auth/repositories/auth_local_repository.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_queue.h"
#include "shell/feature_seams.h"

#include "server_app.h"

#include "support/event_loop.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace orvane;
using orvane::testing::runUntil;

namespace {

double cpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds from playOrToggle to the player playing, for each song address.
std::vector<double> timeToPlaying(state::Container& container, MpvAudioPlayer& player, const QStringList& addresses)
{
  std::vector<double> times;
  auto current = container.readHolder(currentSongProvider);
  for (const QString& address : addresses) {
    SongModel song;
    song.id = address;
    song.songUrl = address;
    QElapsedTimer elapsed;
    elapsed.start();
    current->playOrToggle(song);
    if (!runUntil([&] { return player.state().playing && player.state().processing == ProcessingState::Ready; }, 10000))
      continue;
    times.push_back(elapsed.nsecsElapsed() / 1e6);
    current->pause();
    runUntil([&] { return !player.state().playing; }, 2000);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  QTemporaryDir folder;
  server::ServerOptions options;
  options.dataFolder = folder.path();
  options.demo = true;
  server::ServerApp server(options);
  server.listen();
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server.baseUrl());

  QStringList streams;
  QStringList files;
  const QDir audio(server.context().mediaFolder(QStringLiteral("audio")));
  for (const QString& name : audio.entryList({QStringLiteral("*.ogg")})) {
    streams << server.baseUrl() + QStringLiteral("/media/audio/") + name;
    files << QUrl::fromLocalFile(audio.filePath(name)).toString();
  }

  auto player = std::make_shared<MpvAudioPlayer>();
  // Signed out, as the songs here need no session: the history has no user to record for.
  testing::FakePreferences preferences;
  testing::FakeSecureKeyStore keyStore;
  state::Container container(withFeatureSeams(
      {state::overrideWith(audioPlayerProvider, std::shared_ptr<AudioPlayer>(player)),
       state::overrideWith(authLocalRepositoryProvider,
                           std::make_shared<AuthLocalRepository>(preferences, keyStore, std::nullopt)),
       state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences)),
       state::overrideWith(remoteLocalRepositoryProvider, std::make_shared<RemoteLocalRepository>(preferences))}));
  container.read(playQueueProvider);

  // The engine starts as the program's first frame starts it, and a song is asked for at once.
  QElapsedTimer sinceStart;
  double engineReadyMs = -1;
  QObject::connect(player.get(), &MpvAudioPlayer::engineStarted, [&] { engineReadyMs = sinceStart.nsecsElapsed() / 1e6; });
  sinceStart.start();
  player->startEngine();
  SongModel first;
  first.id = first.songUrl = streams.value(0);
  container.readHolder(currentSongProvider)->playOrToggle(first);
  if (runUntil([&] { return player->state().playing; }, 10000)) {
    std::printf("engine loaded and started: %.1f ms; engine ready -> first song playing: %.1f ms\n", engineReadyMs,
                sinceStart.nsecsElapsed() / 1e6 - engineReadyMs);
  } else {
    std::printf("the song asked for while the engine loaded did not play\n");
  }
  container.readHolder(currentSongProvider)->pause();
  runUntil([&] { return !player->state().playing; }, 2000);

  const auto streamed = timeToPlaying(container, *player, streams);
  const auto opened = timeToPlaying(container, *player, files);
  std::printf("play -> playing, streamed from the server on loopback: median %.1f ms (%zu songs)\n", median(streamed),
              streamed.size());
  std::printf("play -> playing, from a file:                         median %.1f ms (%zu songs)\n", median(opened),
              opened.size());

  // CPU while one song plays for five seconds.
  container.readHolder(currentSongProvider)->togglePlay();
  runUntil([&] { return player->state().playing; }, 5000);
  const double before = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop idle;  // waits without spinning, so only the playback costs CPU
  QTimer::singleShot(5000, &idle, &QEventLoop::quit);
  idle.exec();
  std::printf("CPU while playing: %.1f %% of one core\n", 100.0 * (cpuSeconds() - before) / (wall.elapsed() / 1000.0));
  return 0;
}
