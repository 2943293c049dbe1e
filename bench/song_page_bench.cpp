// Decoding one page of 20 songs, as the song list does for every page it loads.
#include "features/songs/model/song_page.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray twentySongPage()
{
  QJsonArray items;
  for (int i = 0; i < 20; ++i) {
    QJsonArray waveform;
    for (int bin = 0; bin < 64; ++bin)
      waveform.append((bin * 37 % 100) / 100.0);
    items.append(QJsonObject{
        {QStringLiteral("id"), QStringLiteral("5dbc0ab8938e9b4db98de4a1b70756%1").arg(i, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("song_url"), QStringLiteral("/media/audio/1342105d88dd14ee0754fad7e4525c7e.ogg")},
        {QStringLiteral("thumbnail_url"), QStringLiteral("/media/covers/96d913d0ba99050377e227b2718a0c54.png")},
        {QStringLiteral("artist"), QStringLiteral("Juniper & Co")},
        {QStringLiteral("song_name"), QStringLiteral("Lantern Waltz %1").arg(i)},
        {QStringLiteral("hex_code"), QStringLiteral("ef5350")},
        {QStringLiteral("created_at"), QStringLiteral("2026-12-16T09:21:00.479Z")},
        {QStringLiteral("waveform"), waveform},
        {QStringLiteral("is_favorite"), i % 3 == 0},
        {QStringLiteral("is_owner"), true},
        {QStringLiteral("has_lyrics"), i % 2 == 0},
        {QStringLiteral("is_shared"), false},
    });
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("next_cursor"), QStringLiteral("abc")}})
      .toJson(QJsonDocument::Compact);
}

void DecodeTwentySongPage(benchmark::State& state)
{
  const QByteArray body = twentySongPage();
  for (auto _ : state) {
    const orvane::SongPage page = orvane::SongPage::fromMap(QJsonDocument::fromJson(body).object());
    benchmark::DoNotOptimize(page.items.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
}
BENCHMARK(DecodeTwentySongPage);

}  // namespace

BENCHMARK_MAIN();
