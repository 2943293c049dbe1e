#pragma once

#include "features/auth/repositories/auth_local_repository.h"
#include "features/downloads/viewmodel/downloads.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/songs/repositories/songs_local_repository.h"

#include "core/constants/dot_env.h"
#include "core/constants/server_constats.h"
#include "core/platform/service_providers.h"
#include "core/state/state.h"
#include "shell/feature_seams.h"

#include "support/event_loop.h"
#include "support/fakes/diagnostics_capture.h"
#include "support/fakes/fake_desktop_services.h"
#include "support/fakes/fake_audio_player.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

namespace orvane::testing {

// The account most tests sign in with, as the server describes it.
inline const QByteArray adaJson = R"({"id":"u1","name":"Ada","email":"ada@example.test"})";

// One device running the app: a root container wired like the application's, with fake stores
// and services. Tests put what they need into the stores, then call startApp().
struct AppUnderTest {
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  FakePreferences preferences;
  FakeSecureKeyStore keyStore;
  std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
  // What the app plays with: the fake unless a test puts the real player here before startApp.
  std::shared_ptr<AudioPlayer> audioPlayer = player;
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
  std::shared_ptr<FakeHostName> hostName = std::make_shared<FakeHostName>();
  std::shared_ptr<FakeFileChooser> fileChooser = std::make_shared<FakeFileChooser>();
  // None: this device has no downloads store, unless a test gives one before startApp.
  std::shared_ptr<DownloadsStorage> downloadsStorage;
  std::shared_ptr<AuthLocalRepository> session;
  std::unique_ptr<state::Container> container;

  void startApp()
  {
    session = finished(AuthLocalRepository::load(preferences, keyStore));
    container = std::make_unique<state::Container>(withFeatureSeams({
        state::overrideWith(state::clockProvider, std::shared_ptr<Clock>(clock)),
        state::overrideWith(authLocalRepositoryProvider, session),
        state::overrideWith(songsLocalRepositoryProvider, std::make_shared<SongsLocalRepository>(preferences)),
        state::overrideWith(remoteLocalRepositoryProvider, std::make_shared<RemoteLocalRepository>(preferences)),
        state::overrideWith(clipboardProvider, std::shared_ptr<Clipboard>(clipboard)),
        state::overrideWith(urlOpenerProvider, std::shared_ptr<UrlOpener>(urlOpener)),
        state::overrideWith(hostNameProvider, std::shared_ptr<HostName>(hostName)),
        state::overrideWith(fileChooserProvider, std::shared_ptr<FileChooser>(fileChooser)),
        state::overrideWith(audioPlayerProvider, audioPlayer),
        state::overrideWith(downloadsStorageProvider, downloadsStorage)}));
  }
  void stopApp()
  {
    container.reset();
    // Operations still waiting on the clock (play retries) wake up, find their cells gone and end.
    clock->advance(std::chrono::hours(1));
  }
};

// The app against a scripted server.
struct AccountFixture : ::testing::Test, AppUnderTest {
  ScriptedHttpPeer peer;
  DiagnosticsCapture log;

  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl()); }
  void TearDown() override
  {
    stopApp();
    DotEnv::reset();
    ServerConstats::useServer(std::nullopt);
    ServerConstats::setHomeServer(std::nullopt);
  }

  // Everything the run wrote where a token must never appear.
  QString everythingStoredOutsideTheKeyStore() const
  {
    QStringList parts = log.lines;
    for (auto it = preferences.values.begin(); it != preferences.values.end(); ++it)
      parts << it.key() << it.value().toString() << it.value().toStringList().join(u',');
    return parts.join(u'\n');
  }
};

}  // namespace orvane::testing
