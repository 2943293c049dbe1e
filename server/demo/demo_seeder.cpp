/*
 * Fills a server with demo data through the sign-up API and the song store. It makes two accounts,
 * one with the second step enabled and its key logged. It then adds one song per demoSongs entry
 * owned by the first account, plus optional extra songs passed to addSharingMedia. Audio, cover
 * and waveform are generated once per process by demoMedia, whose entries line up with demoSongs
 * by index and use seeds 1, 2, 3…, so every run yields the same files.
 */
#include "demo_seeder.h"

#include "audio_synth.h"
#include "cover_art.h"

#include "accounts/accounts_api.h"
#include "logging.h"
#include "media/waveform.h"

#include <QColor>

namespace orvane::server {

namespace {

// hexCode is a six-digit colour without "#", used for the song and its cover. lyrics may be null
// for none. seconds sets both the tune length and the duration tag.
struct DemoSong {
  const char* name;
  const char* artist;
  const char* hexCode;
  double seconds;
  const char* lyrics;
  // Plain album values, as other apps list them.
  const char* album;
  int track;
  int year;
  const char* genre;
};

// Order matters: entry i pairs with demoMedia()[i] and seed i + 1, and earlier entries get earlier
// creation times.
const DemoSong demoSongs[] = {
    {"Harbour Lights", "The Lanterns", "4facfe", 24, "Lights across the water\nCalling ships back home\nEvery wave a promise\nNone of us alone",
     "Harbour Lights", 1, 2023, "Indie"},
    {"Paper Satellites", "Mira Vale", "f06292", 20, nullptr, "Night Tram", 1, 2024, "Pop"},
    {"Slow Orbit", "Northbound", "7e57c2", 28, "Round and round we go\nSlow enough to see\nAll the little planets\nSpinning back to me",
     "Low Tide", 1, 2022, "Electronic"},
    {"Copper Morning", "The Lanterns", "ffb74d", 18, nullptr, "Harbour Lights", 2, 2023, "Indie"},
    {"Glasshouse", "Juniper & Co", "66bb6a", 22, nullptr, "Glasshouse", 1, 2021, "Folk"},
    {"Night Tram", "Mira Vale", "26c6da", 26, "Last tram through the city\nWindows full of rain\nI will count the stations\nTill I'm home again",
     "Night Tram", 2, 2024, "Pop"},
    {"Low Tide", "Northbound", "8d6e63", 20, nullptr, "Low Tide", 2, 2022, "Electronic"},
    {"Lantern Waltz", "Juniper & Co", "ef5350", 30, nullptr, "Glasshouse", 2, 2021, "Folk"},
};

// The same rate is used to synthesize and to encode, so the encoded duration matches seconds.
constexpr int sampleRate = 22050;

struct DemoMedia {
  QByteArray audio;
  QByteArray cover;
  std::vector<double> waveform;
};

// The demo songs' files are the same for every seeding; they are made once per process, because a
// test suite seeds a fresh server many times and the encoding is most of its start-up.
const std::vector<DemoMedia>& demoMedia()
{
  // A function-local static is initialised once, on first call, even with several threads.
  static const std::vector<DemoMedia> media = [] {
    std::vector<DemoMedia> made;
    quint32 seed = 1;
    for (const DemoSong& demo : demoSongs) {
      const std::vector<float> samples = synthesizeTune(seed, sampleRate, demo.seconds);
      made.push_back({encodeOggVorbis(samples, sampleRate, QString::fromUtf8(demo.name), QString::fromUtf8(demo.artist)),
                      drawCover(QColor(u'#' + QString::fromLatin1(demo.hexCode)), seed), waveformOf(samples, 64)});
      ++seed;
    }
    return made;
  }();
  return media;
}

}  // namespace

void seedDemo(const DemoStores& stores, const QString& demoPassword, int extraSongs)
{
  // Only the first account's address is checked. Once it exists, seeding again creates nothing,
  // songs included.
  if (stores.accounts.emailTaken(demoEmail))
    return;
  AccountsApi& accounts = stores.signUp;
  const QString ownerId = accounts.createAccount(QStringLiteral("Demo Listener"), demoEmail, demoPassword);
  accounts.createAccount(QStringLiteral("Demo Two-Step"), secondStepDemoEmail, demoPassword);
  const SecondStepSetup setup = accounts.enableSecondStep(secondStepDemoEmail);
  qCInfo(lcServerDemo).noquote() << QStringLiteral("Demo account %1 uses the authenticator key %2 (%3); recovery codes: %4")
                           .arg(secondStepDemoEmail, setup.secret, setup.uri, setup.recoveryCodes.join(QStringLiteral(", ")));

  int minutesAgo = static_cast<int>(std::size(demoSongs));
  for (std::size_t i = 0; i < std::size(demoSongs); ++i) {
    const DemoSong& demo = demoSongs[i];
    const DemoMedia& media = demoMedia()[i];
    NewSong song;
    song.ownerId = ownerId;
    song.name = QString::fromUtf8(demo.name);
    song.artist = QString::fromUtf8(demo.artist);
    song.hexCode = QString::fromLatin1(demo.hexCode);
    song.lyrics = demo.lyrics ? QString::fromUtf8(demo.lyrics) : QString();
    song.audio = media.audio;
    song.audioExtension = QStringLiteral("ogg");
    song.cover = media.cover;
    song.coverExtension = QStringLiteral("png");
    song.waveform = media.waveform;
    // The duration goes in as milliseconds: 24 s becomes 24000.
    song.tags = SongTags{QString::fromUtf8(demo.album), QString(), demo.track, 1, demo.year, QString::fromUtf8(demo.genre),
                         qint64(demo.seconds * 1000)};
    // Post-decrement spaces the songs a minute apart: with eight entries the first is 8 minutes
    // old and the last 1 minute old.
    song.createdAt = stores.context.now().addSecs(-60 * minutesAgo--).toUTC().toString(Qt::ISODateWithMs);
    stores.songs.create(song);
  }
  QStringList extraNames;
  // With extraSongs at zero or below the list is empty; otherwise the names run "Demo Song 1" to
  // "Demo Song N".
  for (int i = 1; i <= extraSongs; ++i)
    extraNames << QStringLiteral("Demo Song %1").arg(i);
  stores.songs.addSharingMedia(ownerId, extraNames, stores.context.now().addDays(-1));
  qCInfo(lcServerDemo).noquote() << QStringLiteral("Demo data ready: sign in as %1").arg(demoEmail);
}

}  // namespace orvane::server
