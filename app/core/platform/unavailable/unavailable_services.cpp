#include "unavailable_services.h"

#include "core/platform/audio_player.h"
#include "core/platform/secure_key_store.h"
#include "core/platform/url_opener.h"
#include "core/utils/diagnostics.h"

#include <stdexcept>

namespace orvane {

namespace {

class UnavailableKeyStore final : public SecureKeyStore {
public:
  // fail() never returns; the co_return only makes each body a coroutine.
  QCoro::Task<std::optional<QString>> read(QString) override { fail(); co_return std::nullopt; }
  QCoro::Task<> write(QString, QString) override { fail(); co_return; }
  QCoro::Task<> remove(QString) override { fail(); co_return; }
  // As on a desktop without a keyring: the login goes to the file only this user can read.
  bool isServiceReachable() const override { return false; }

private:
  [[noreturn]] static void fail() { throw std::runtime_error("No secure key store is available on this computer."); }
};

class UnavailableAudioPlayer final : public AudioPlayer {
public:
  QCoro::Task<std::optional<std::chrono::milliseconds>> open(QUrl, std::chrono::milliseconds, NowPlayingItem) override
  {
    // Never reached; the co_return only makes this a coroutine.
    throw std::runtime_error("Audio playback is not available on this computer.");
    co_return std::nullopt;
  }
  void play() override {}
  void pause() override {}
  void stop() override {}
  void seek(std::chrono::milliseconds) override {}
  void setVolume(double) override {}
  void setSpeed(double) override {}
  void setGain(double) override {}
  void setEqualisation(std::optional<Equalisation>) override {}
  void setNext(std::optional<NextAudio>) override {}
  void setOutput(const QString&) override {}
  PlayerState state() const override { return {}; }
  std::chrono::milliseconds position() const override { return {}; }
  std::optional<std::chrono::milliseconds> duration() const override { return std::nullopt; }
  // Full volume and normal speed, the values a player reports before any change.
  double volume() const override { return 1.0; }
  double speed() const override { return 1.0; }
  NowPlayingItem nowPlaying() const override { return {}; }
  QList<AudioOutput> outputs() const override { return {}; }
};

class UnavailableUrlOpener final : public UrlOpener {
public:
  bool open(const QUrl&) override { return false; }
};

// Service must have a static serviceName, which all three services used here have.
template <class StandIn, class Service>
void standIn(Service*& service, std::vector<std::unique_ptr<QObject>>& owned)
{
  // A service a plug-in provided is kept.
  if (service)
    return;
  logDiagnostic(QStringLiteral("A native plug-in is not available: "), Service::serviceName);
  auto made = std::make_unique<StandIn>();
  // The pointer is taken before the move, and the vector keeps the object alive.
  service = made.get();
  owned.push_back(std::move(made));
}

}  // namespace

void standInForMissingServices(Platform& platform, std::vector<std::unique_ptr<QObject>>& owned)
{
  standIn<UnavailableKeyStore>(platform.secureKeyStore, owned);
  standIn<UnavailableAudioPlayer>(platform.audioPlayer, owned);
  standIn<UnavailableUrlOpener>(platform.urlOpener, owned);
}

}  // namespace orvane
