// The join between two songs, as heard: one continuous tone cut into two files, played as two
// songs of the queue through the reference server (in this process, on loopback) with the player
// core and the real libmpv player, and recorded from the monitor of the sound server's null sink
// with parec. Prints for each format the silence inside the tone, how much of the tone is missing
// or added, and the largest phase jump; then the same for WAV with the player given no hint of
// the next song, as before gapless playback.
#include "mpv_audio_player.h"

#include "core/constants/dot_env.h"
#include "core/state/state.h"
#include "features/auth/repositories/auth_local_repository.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/equaliser_setting.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"
#include "shell/feature_seams.h"

#include "media/media_files.h"
#include "server_app.h"

#include "support/encoded_audio.h"
#include "support/event_loop.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/recorded_tone.h"
#include "support/sink_recording.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvane;
using orvane::testing::runUntil;

namespace {

constexpr int toneHz = 440;
constexpr int halfSeconds = 3;

struct Format {
  const char* name;
  const char* extension;
  QStringList encoder;
  int sampleRate = bench::sinkRate;  // the sink's, so that nothing is resampled on the way
};

// The player without the hint of the next song: each song is opened when the one before ended.
class PlayerWithoutHints final : public AudioPlayer {
public:
  explicit PlayerWithoutHints(std::shared_ptr<AudioPlayer> player) : player_(std::move(player))
  {
    for (auto signal : {&AudioPlayer::stateChanged, &AudioPlayer::positionChanged, &AudioPlayer::durationChanged,
                        &AudioPlayer::volumeChanged, &AudioPlayer::speedChanged, &AudioPlayer::nowPlayingChanged,
                        &AudioPlayer::outputsChanged})
      connect(player_.get(), signal, this, signal);
    connect(player_.get(), &AudioPlayer::errorOccurred, this, &AudioPlayer::errorOccurred);
  }
  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl source, std::chrono::milliseconds startAt,
                                                             NowPlayingItem item) override
  {
    return player_->open(std::move(source), startAt, std::move(item));
  }
  void play() override { player_->play(); }
  void pause() override { player_->pause(); }
  void stop() override { player_->stop(); }
  void seek(std::chrono::milliseconds position) override { player_->seek(position); }
  void setVolume(double volume) override { player_->setVolume(volume); }
  void setSpeed(double speed) override { player_->setSpeed(speed); }
  void setGain(double decibels) override { player_->setGain(decibels); }
  void setEqualisation(std::optional<Equalisation> equalisation) override
  {
    player_->setEqualisation(std::move(equalisation));
  }
  void setNext(std::optional<NextAudio>) override {}
  void setOutput(const QString& name) override { player_->setOutput(name); }
  PlayerState state() const override { return player_->state(); }
  std::chrono::milliseconds position() const override { return player_->position(); }
  std::optional<std::chrono::milliseconds> duration() const override { return player_->duration(); }
  double volume() const override { return player_->volume(); }
  double speed() const override { return player_->speed(); }
  NowPlayingItem nowPlaying() const override { return player_->nowPlaying(); }
  QList<AudioOutput> outputs() const override { return player_->outputs(); }

private:
  std::shared_ptr<AudioPlayer> player_;
};

class Bench {
public:
  Bench()
  {
    server::ServerOptions options;
    options.dataFolder = folder_.path();
    server_ = std::make_unique<server::ServerApp>(options);
    server_->listen();
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + server_->baseUrl());
  }

  // The two halves of the tone in the format, stored on the server, as two songs.
  QList<SongModel> halves(const Format& format)
  {
    QList<SongModel> songs;
    for (int half = 0; half < 2; ++half) {
      const QString file = testing::encodedTone(
          folder_.path(), QStringLiteral("half%1.%2").arg(half).arg(QLatin1String(format.extension)), format.encoder,
          testing::ToneSection{halfSeconds, half * halfSeconds, toneHz, format.sampleRate});
      const QString name = server::storeMedia(server_->context(), server::MediaKind::Audio, testing::fileBytes(file),
                                              QLatin1String(format.extension));
      SongModel song;
      song.id = QStringLiteral("%1-%2").arg(QLatin1String(format.name)).arg(half);
      song.songName = song.id;
      song.songUrl = server_->baseUrl() + server::mediaUrlPath(server::MediaKind::Audio, name);
      songs << song;
    }
    return songs;
  }

  // Plays the songs as the queue, with the equaliser kept in the preferences (and changed to
  // another curve shortly before the join, when one is given), and records what the sound server
  // played.
  std::vector<float> playAndRecord(std::shared_ptr<AudioPlayer> player, const QList<SongModel>& songs,
                                   const QJsonValue& equaliser = {}, const QJsonValue& beforeTheJoin = {})
  {
    testing::FakePreferences preferences;
    if (!equaliser.isNull())
      preferences.setJson(QStringLiteral("equaliser"), equaliser);
    testing::FakeSecureKeyStore keyStore;
    state::Container container(withFeatureSeams(
        {state::overrideWith(audioPlayerProvider, player),
         state::overrideWith(authLocalRepositoryProvider,
                             std::make_shared<AuthLocalRepository>(preferences, keyStore, std::nullopt)),
         state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences)),
         state::overrideWith(remoteLocalRepositoryProvider, std::make_shared<RemoteLocalRepository>(preferences))}));
    container.readHolder(playQueueProvider)->setQueue(songs);

    bench::SinkRecording recording;
    runUntil([] { return false; }, 300);  // the recording runs before the first sound

    container.readHolder(currentSongProvider)->playOrToggle(songs.first());
    bool changed = beforeTheJoin.isNull();
    const auto lastEnded = [&] {
      // libmpv filters about 0.4 s ahead of what is heard: this change glides while the filters
      // cross into the next song.
      if (!changed && player->position() >= std::chrono::milliseconds(halfSeconds * 1000 - 600)) {
        container.readHolder(equaliserSettingProvider)->set(EqualiserSettings::fromJson(beforeTheJoin.toObject()));
        changed = true;
      }
      const auto current = container.read(currentSongProvider);
      return current && current->sameSong(songs.last()) && player->state().processing == ProcessingState::Completed;
    };
    runUntil(lastEnded, (2 * halfSeconds + 10) * 1000);
    runUntil([] { return false; }, 300);  // the tail that was still in the sound server
    return recording.stop();
  }

private:
  QTemporaryDir folder_;
  std::unique_ptr<server::ServerApp> server_;
};

void report(const char* name, const std::vector<float>& recording)
{
  const bench::ToneJoin join = bench::measureTone(recording, bench::sinkRate, toneHz);
  std::printf("%-28s tone %8.1f ms (expected %d), missing %+7.1f ms, longest silence %6.2f ms at %7.1f ms, "
              "largest phase jump %5.2f ms\n",
              name, join.toneMs, 2 * halfSeconds * 1000, 2 * halfSeconds * 1000.0 - join.toneMs, join.longestSilenceMs,
              join.longestSilenceAtMs, join.largestPhaseJumpMs);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  Bench bench;
  const Format formats[] = {
      {"WAV", "wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}},
      {"FLAC", "flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}},
      {"Ogg Vorbis", "ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
      {"Opus", "opus", {QStringLiteral("-c:a"), QStringLiteral("libopus")}, 48000},
      // LAME's header carries the encoder delay and padding, which the decoder trims.
      {"MP3 (LAME delay info)", "mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                                        QStringLiteral("192k")}},
  };
  auto player = std::make_shared<MpvAudioPlayer>();
  for (const Format& format : formats)
    report(format.name, bench.playAndRecord(player, bench.halves(format)));
  // Each half runs through the equaliser's filters of its own; their state must not break the join.
  const QJsonObject bassBoost = QJsonDocument::fromJson(R"({"on": true, "preamp_db": null, "filters": [
      {"type": "low_shelf", "freq_hz": 100, "gain_db": 6, "q": 0.7},
      {"type": "peak", "freq_hz": 440, "gain_db": 3, "q": 1.41}]})").object();
  report("FLAC, equaliser on", bench.playAndRecord(player, bench.halves(formats[1]), bassBoost));
  const QJsonObject trebleBoost = QJsonDocument::fromJson(R"({"on": true, "preamp_db": null, "filters": [
      {"type": "low_shelf", "freq_hz": 100, "gain_db": -3, "q": 0.7},
      {"type": "peak", "freq_hz": 440, "gain_db": -6, "q": 1.41}]})").object();
  report("FLAC, curve changed at join", bench.playAndRecord(player, bench.halves(formats[1]), bassBoost, trebleBoost));
  report("WAV, no hint (open at end)",
         bench.playAndRecord(std::make_shared<PlayerWithoutHints>(player), bench.halves(formats[0])));
  return 0;
}
