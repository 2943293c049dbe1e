/*
 * Checks how standInForMissingServices fills a Platform. Services that are already set are left as
 * they are, with nothing owned and nothing logged. When the key store, audio player and URL opener
 * are all null, each is replaced by an object kept in the owned vector, and a diagnostic line
 * names the missing plug-in. The fixture runs the function in SetUp, and each test then checks how
 * its replacement fails: the app has no saved login, open throws with a reason, and open returns
 * false.
 */
#include "core/platform/audio_player.h"
#include "core/platform/secure_key_store.h"
#include "core/platform/unavailable/unavailable_services.h"
#include "features/auth/repositories/auth_local_repository.h"

#include "support/fakes/diagnostics_capture.h"
#include "support/fakes/fake_audio_player.h"
#include "support/fakes/fake_desktop_services.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
#include "support/pending.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A platform whose plug-ins provided nothing, after the stand-ins came in.
struct WithoutPlugIns : ::testing::Test {
  Platform platform;
  // Holds whatever standInForMissingServices creates; it sits beside platform so those objects
  // live as long as the fixture.
  std::vector<std::unique_ptr<QObject>> owned;
  // Members are built before SetUp runs, so lines logged while the services are filled in are
  // captured.
  DiagnosticsCapture diagnostics;

  void SetUp() override { standInForMissingServices(platform, owned); }
};

TEST(UnavailableServices, ServicesThatArePresentAreKeptAndNothingIsLogged)
{
  FakeSecureKeyStore keyStore;
  FakeAudioPlayer player;
  FakeUrlOpener urlOpener;
  Platform platform;
  platform.secureKeyStore = &keyStore;
  platform.audioPlayer = &player;
  platform.urlOpener = &urlOpener;
  std::vector<std::unique_ptr<QObject>> owned;
  DiagnosticsCapture diagnostics;
  standInForMissingServices(platform, owned);
  EXPECT_EQ(platform.secureKeyStore, &keyStore);
  EXPECT_EQ(platform.audioPlayer, &player);
  EXPECT_EQ(platform.urlOpener, &urlOpener);
  // When every service is present the function creates nothing, so it takes ownership of nothing.
  EXPECT_TRUE(owned.empty());
  EXPECT_TRUE(diagnostics.lines.isEmpty());
}

TEST_F(WithoutPlugIns, WithoutAKeyStoreTheAppStartsSignedOut)
{
  ASSERT_NE(platform.secureKeyStore, nullptr);
  EXPECT_TRUE(diagnostics.lines.contains(QStringLiteral("A native plug-in is not available: secure_storage")));

  FakePreferences preferences;
  // finished runs the load task to completion; even when the key store cannot be read, a session
  // comes back, and it has no token.
  auto session = finished(AuthLocalRepository::load(preferences, *platform.secureKeyStore));
  EXPECT_FALSE(session->token().has_value());
  // The key store's failure reason reaches the log through the repository; on a mismatch the
  // captured lines are printed.
  EXPECT_TRUE(diagnostics.lines.contains(
      QStringLiteral("Could not read the saved login: No secure key store is available on this computer.")))
      << diagnostics.lines.join(u'\n').toStdString();
}

// Turns the exception thrown by open into its message, or an empty string if open succeeds, so the
// reason can be compared as text.
QCoro::Task<QString> openingFailure(AudioPlayer& player)
{
  try {
    co_await player.open(QUrl(QStringLiteral("http://127.0.0.1/song.ogg")), {}, {});
  } catch (const std::exception& error) {
    co_return QString::fromUtf8(error.what());
  }
  co_return QString();
}

TEST_F(WithoutPlugIns, WithoutAnAudioPlayerEverySongFailsToOpenWithAReason)
{
  ASSERT_NE(platform.audioPlayer, nullptr);
  EXPECT_TRUE(diagnostics.lines.contains(QStringLiteral("A native plug-in is not available: audio_player")));
  EXPECT_EQ(finished(openingFailure(*platform.audioPlayer)), QStringLiteral("Audio playback is not available on this computer."));
}

TEST_F(WithoutPlugIns, WithoutAURLOpenerNothingOpens)
{
  ASSERT_NE(platform.urlOpener, nullptr);
  EXPECT_TRUE(diagnostics.lines.contains(QStringLiteral("A native plug-in is not available: url_opener")));
  // The replacement opener reports failure by returning false rather than by throwing.
  EXPECT_FALSE(platform.urlOpener->open(QUrl(QStringLiteral("ms-settings:bluetooth"))));
}

}  // namespace
