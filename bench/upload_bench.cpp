// A large upload to the reference server on loopback: the app's pieces against curl sending the
// same bytes in one request, and the app's memory while it sends.
//
// usage: upload_bench ORVANE_SERVER [MEGABYTES=100] [PIECE_KB=the server's default]
#include "features/auth/repositories/auth_remote_repository.h"
#include "features/songs/repositories/songs_repository.h"

#include "core/constants/dot_env.h"

#include "support/bench_app.h"
#include "support/tone_wav.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>

using namespace orvane;
using namespace orvane::bench;

namespace {

constexpr int runs = 5;

struct AppRun {
  double seconds = 0;
  double peakExtraMegabytes = 0;
  bool ok = false;
};

// Seconds until all audio is with the server (the song's creation is not counted), and the
// highest resident memory above the level before, sampled at every progress report.
AppRun uploadWithApp(Clock& clock, const QString& token, const QString& audio, const QString& cover)
{
  SongsRepository repository(clock);
  SongUpload upload = benchUpload(token, audio, cover);
  AppRun run;
  const double before = residentMegabytes();
  QElapsedTimer timer;
  upload.onProgress = [&](std::optional<double> fraction) {
    run.peakExtraMegabytes = std::max(run.peakExtraMegabytes, residentMegabytes() - before);
    if (!fraction)
      run.seconds = timer.nsecsElapsed() / 1e9;
  };
  timer.start();
  const auto result = testing::finished(repository.uploadSong(upload));
  run.ok = result.isSuccess();
  if (!run.ok)
    std::fprintf(stderr, "upload failed: %s\n", qPrintable(result.failure()->message));
  return run;
}

double uploadWithCurl(const QString& baseUrl, const QString& token, const QString& audio)
{
  QProcess open;
  open.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"), baseUrl + QStringLiteral("/song/uploads"),
                                      QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + token, QStringLiteral("-H"),
                                      QStringLiteral("Content-Type: application/json"), QStringLiteral("-d"),
                                      QStringLiteral(R"({"filename":"long.wav","size":%1})").arg(QFile(audio).size())});
  open.waitForFinished();
  const QString id = QJsonDocument::fromJson(open.readAll()).object().value(QStringLiteral("upload_id")).toString();
  QProcess put;
  // "Expect:" off: curl would otherwise wait a second for a go-ahead the server never sends.
  put.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                                     QStringLiteral("%{time_total} %{http_code}"), QStringLiteral("-T"), audio,
                                     baseUrl + QStringLiteral("/song/uploads/") + id + QStringLiteral("?offset=0"),
                                     QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + token, QStringLiteral("-H"),
                                     QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("-H"), QStringLiteral("Expect:")});
  put.waitForFinished(600000);
  const QStringList answer = QString::fromUtf8(put.readAll()).split(u' ');
  if (answer.value(1) != QStringLiteral("200"))
    std::fprintf(stderr, "curl upload answered %s\n", qPrintable(answer.value(1)));
  return answer.value(0).toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: upload_bench ORVANE_SERVER [MEGABYTES=100]\n");
    return 2;
  }
  const QString program = QString::fromLocal8Bit(argv[1]);
  const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100;
  const QStringList pieceOption = argc > 3 ? QStringList{QStringLiteral("--chunk-kb"), QString::fromLatin1(argv[3])} : QStringList();

  QTemporaryDir folder;
  const QString audio = writeToneWav(folder.filePath(QStringLiteral("long.wav")), megabytes);
  const QString cover = writeBenchCover(folder.filePath(QStringLiteral("cover.png")));
  const double size = QFile(audio).size() / (1024.0 * 1024.0);

  SystemClock clock;
  // The app against the server's own piece size; curl in one request against a server that takes
  // the whole file as one piece. Same program, same disk.
  DemoServerProcess pieces(program, 0, pieceOption);
  DemoServerProcess whole(program, 0, {QStringLiteral("--chunk-kb"), QString::number(megabytes * 1024 + 1024)});
  if (!pieces.started() || !whole.started())
    return 1;

  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + pieces.baseUrl());
  const QString appToken = demoToken(clock);
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + whole.baseUrl());
  const QString curlToken = demoToken(clock);

  // Taken in turns, so that a slower moment of the machine falls on both alike.
  std::vector<double> app;
  std::vector<double> curl;
  double peak = 0;
  for (int i = 0; i < runs; ++i) {
    DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + pieces.baseUrl());
    const AppRun run = uploadWithApp(clock, appToken, audio, cover);
    if (!run.ok)
      return 1;
    app.push_back(run.seconds);
    peak = std::max(peak, run.peakExtraMegabytes);
    curl.push_back(uploadWithCurl(whole.baseUrl(), curlToken, audio));
  }
  std::sort(app.begin(), app.end());
  std::sort(curl.begin(), curl.end());
  const double appMedian = app[runs / 2];
  const double curlMedian = curl[runs / 2];

  std::printf("upload of %.1f MB, median of %d runs taken in turns\n", size, runs);
  std::printf("app (pieces of the server's size): %.2f s, %.0f MB/s; resident memory at most +%.1f MB above the start\n",
              appMedian, size / appMedian, peak);
  std::printf("curl -T (one request): %.2f s, %.0f MB/s\n", curlMedian, size / curlMedian);
  std::printf("app / curl throughput: %.2f\n", curlMedian / appMedian);
  return 0;
}
