// A large song saved for offline listening from the reference server on loopback: the app's
// downloader against curl fetching the same address, and the app's memory while it downloads.
//
// usage: download_bench ORVANE_SERVER [MEGABYTES=100]
#include "features/downloads/repositories/song_downloader.h"
#include "features/songs/repositories/songs_repository.h"

#include "core/platform/preferences_store.h"

#include "support/bench_app.h"
#include "support/tone_wav.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

// With five runs the median is the third sorted time, index runs / 2 = 2; an odd count keeps it a
// single run.
constexpr int runs = 5;

// The song on the server, put there through the app's own upload.
std::optional<SongModel> uploadedSong(Clock& clock, const QString& token, const QString& audio, const QString& cover)
{
  SongsRepository repository(clock);
  const SongUpload upload = benchUpload(token, audio, cover);
  const auto created = testing::finished(repository.uploadSong(upload));
  // A failed upload gives no song, and main then exits with 1.
  if (!created.isSuccess())
    return std::nullopt;
  return SongModel::fromMap(created.value());
}

double curlSeconds(const QString& url, const QString& target)
{
  QProcess curl;
  // -s silences progress, -o writes the body to target, and -w prints only curl's total time in
  // seconds, which is the output parsed below.
  curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), target, QStringLiteral("-w"),
                                      QStringLiteral("%{time_total}"), url});
  curl.waitForFinished(600000);
  return curl.readAll().toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: download_bench ORVANE_SERVER [MEGABYTES=100]\n");
    return 2;
  }
  // The optional second argument sets the tone file's size in megabytes; a non-number reads as 0.
  const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100;
  QTemporaryDir folder;
  const QString audio = writeToneWav(folder.filePath(QStringLiteral("long.wav")), megabytes);
  const QString cover = writeBenchCover(folder.filePath(QStringLiteral("cover.png")));

  DemoServerProcess server(QString::fromLocal8Bit(argv[1]), 0);
  if (!server.started())
    return 1;
  SystemClock clock;
  const std::optional<SongModel> song = uploadedSong(clock, demoToken(clock), audio, cover);
  if (!song)
    return 1;

  testing::FakePreferences preferences;
  DownloadsStorage store(folder.filePath(QStringLiteral("downloads")), preferences);
  QNetworkAccessManager client;
  std::vector<double> app;
  std::vector<double> curl;
  double peak = 0;
  // App and curl downloads take turns in each run, so both meet the same conditions over time.
  for (int i = 0; i < runs; ++i) {
    const double before = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    // The first callback answers false each time; the second, on each progress report, keeps the
    // largest rise in resident memory over this run's starting figure, across all runs.
    SongDownload download{[] { return false; },
                          [&](double) { peak = std::max(peak, residentMegabytes() - before); }, *song, QStringLiteral("bench")};
    testing::finished(downloadSong(client, clock, store, download));
    // Nanoseconds over 1e9 give seconds; for example 2.5e9 ns is 2.5 s.
    app.push_back(timer.nsecsElapsed() / 1e9);
    curl.push_back(curlSeconds(song->songUrl, folder.filePath(QStringLiteral("curl.wav"))));
  }
  std::sort(app.begin(), app.end());
  std::sort(curl.begin(), curl.end());
  // Throughput uses the WAV file's real size in MiB; for example 104857600 bytes is 100.0.
  const double size = QFile(audio).size() / (1024.0 * 1024.0);
  std::printf("download of %.1f MB, median of %d runs taken in turns\n", size, runs);
  std::printf("app: %.2f s, %.0f MB/s; resident memory at most +%.1f MB above the start\n", app[runs / 2],
              size / app[runs / 2], peak);
  std::printf("curl -o: %.2f s, %.0f MB/s\n", curl[runs / 2], size / curl[runs / 2]);
  // Curl's time over the app's is the app's throughput over curl's; for example curl 2 s and app 1
  // s prints 2.00.
  std::printf("app / curl throughput: %.2f\n", curl[runs / 2] / app[runs / 2]);
  return 0;
}
