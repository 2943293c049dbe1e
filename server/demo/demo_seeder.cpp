#include "demo_seeder.h"

#include "audio_synth.h"
#include "media/waveform.h"
#include "cover_art.h"

#include "accounts/accounts_api.h"
#include "security/crypto.h"
#include "songs/song_store.h"

#include <QColor>
#include <QDebug>
#include <QSqlQuery>

namespace orvane::server {

namespace {

struct DemoSong {
  const char* name;
  const char* artist;
  const char* hexCode;
  double seconds;
  const char* lyrics;
};

const DemoSong demoSongs[] = {
    {"Harbour Lights", "The Lanterns", "4facfe", 24, "Lights across the water\nCalling ships back home\nEvery wave a promise\nNone of us alone"},
    {"Paper Satellites", "Mira Vale", "f06292", 20, nullptr},
    {"Slow Orbit", "Northbound", "7e57c2", 28, "Round and round we go\nSlow enough to see\nAll the little planets\nSpinning back to me"},
    {"Copper Morning", "The Lanterns", "ffb74d", 18, nullptr},
    {"Glasshouse", "Juniper & Co", "66bb6a", 22, nullptr},
    {"Night Tram", "Mira Vale", "26c6da", 26, "Last tram through the city\nWindows full of rain\nI will count the stations\nTill I'm home again"},
    {"Low Tide", "Northbound", "8d6e63", 20, nullptr},
    {"Lantern Waltz", "Juniper & Co", "ef5350", 30, nullptr},
};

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

// Songs older than the demo songs, each a copy of one of them under a numbered name.
void seedExtraSongs(ServerContext& context, const QString& ownerId, int count)
{
  QSqlQuery originals = context.db.run(QStringLiteral("SELECT artist, hex_code, audio_file, cover_file, waveform FROM songs "
                                                      "WHERE owner_id = ?"),
                                       {ownerId});
  struct Original {
    QVariant artist, hexCode, audio, cover, waveform;
  };
  std::vector<Original> sources;
  while (originals.next())
    sources.push_back({originals.value(0), originals.value(1), originals.value(2), originals.value(3), originals.value(4)});
  if (sources.empty())
    return;
  const QDateTime oldest = context.now().addDays(-1);
  context.db.transaction([&] {
    for (int i = 1; i <= count; ++i) {
      const Original& source = sources[static_cast<size_t>(i) % sources.size()];
      context.db.run(QStringLiteral("INSERT INTO songs (id, owner_id, song_name, artist, hex_code, created_at, audio_file, "
                                    "cover_file, waveform) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {crypto::randomHex(16), ownerId, QStringLiteral("Demo Song %1").arg(i), source.artist, source.hexCode,
                      oldest.addSecs(-i).toUTC().toString(Qt::ISODateWithMs), source.audio, source.cover, source.waveform});
    }
  });
}

}  // namespace

void seedDemo(ServerContext& context, AccountsApi& accounts, const QString& demoPassword, int extraSongs)
{
  if (context.db.scalar(QStringLiteral("SELECT 1 FROM users WHERE lower(email) = lower(?)"), {demoEmail}).isValid())
    return;
  const QString ownerId = accounts.createAccount(QStringLiteral("Demo Listener"), demoEmail, demoPassword);
  accounts.createAccount(QStringLiteral("Demo Two-Step"), secondStepDemoEmail, demoPassword);
  const AccountsApi::SecondStepSetup setup = accounts.enableSecondStep(secondStepDemoEmail);
  qInfo().noquote() << QStringLiteral("Demo account %1 uses the authenticator key %2 (%3); recovery codes: %4")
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
    song.createdAt = context.now().addSecs(-60 * minutesAgo--).toUTC().toString(Qt::ISODateWithMs);
    createSong(context, song);
  }
  seedExtraSongs(context, ownerId, extraSongs);
  qInfo().noquote() << QStringLiteral("Demo data ready: sign in as %1").arg(demoEmail);
}

}  // namespace orvane::server
