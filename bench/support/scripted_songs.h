#pragma once

// A scripted server of many songs for the benchmarks, in the benchmark's own process: what the real
// server would send, generated as it is asked for, so that none of it is held beforehand.
#include "support/scripted_http_peer.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>

namespace orvane::bench {

using testing::RecordedRequest;
using testing::ScriptedHttpPeer;
using testing::ScriptedReply;

// A picture of its own for every song: its number as a colour, a stripe and a square.
inline QByteArray coverPicture(int number)
{
  QImage picture(400, 400, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv(number * 37 % 360, 160, 200));
  QPainter painter(&picture);
  painter.fillRect(0, (number * 13) % 360, 400, 40, QColor::fromHsv(number * 91 % 360, 255, 120));
  painter.fillRect((number * 7) % 300, (number * 11) % 300, 100, 100, QColor::fromHsv(number % 360, 90, 250));
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG", 90);  // quick to write: the server's time is not what is measured
  return png;
}

// The loudness waveform every song gets: 64 bins, as the real server sends.
inline QList<double> benchWaveform()
{
  QList<double> bins;
  for (int bin = 0; bin < 64; ++bin)
    bins.append(0.2 + 0.6 * ((bin * 7) % 64) / 64.0);
  return bins;
}

inline QString queryValue(const RecordedRequest& request, const QString& name)
{
  for (const auto& [key, value] : request.query) {
    if (key == name)
      return value;
  }
  return {};
}

// A server of songs numbered 1 to count, each with a cover of its own at its own address, as the
// real server would send them (a waveform of 64 bins each); the cursor is the number to go on
// from. Every other request gets an empty answer.
inline void serveSongsWithCovers(ScriptedHttpPeer& peer, int count)
{
  // One answer for the sign-in ({user, token}) and for the session's user (the user itself).
  const QByteArray user = R"({"id":"u1","name":"Bench","email":"bench@orvane.test","token":"bench-token",)"
                          R"("user":{"id":"u1","name":"Bench","email":"bench@orvane.test"}})";
  peer.answerUnder(QStringLiteral("/auth"), [user](const RecordedRequest&) { return ScriptedReply::json(200, user); });
  peer.answerUnder(QStringLiteral("/song/list"), [count](const RecordedRequest& request) {
    const bool favourites = queryValue(request, QStringLiteral("favorites")) == QStringLiteral("true");
    const int from = std::max(1, queryValue(request, QStringLiteral("cursor")).toInt());
    const int to = favourites ? from - 1 : std::min(count, from + queryValue(request, QStringLiteral("limit")).toInt() - 1);
    QJsonArray items;
    QJsonArray waveform;
    for (const double bin : benchWaveform())
      waveform.append(bin);
    for (int number = from; number <= to; ++number) {
      const QString id = QString::number(number);
      items.append(QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("song_name"), QStringLiteral("Song ") + id},
                               {QStringLiteral("artist"), QStringLiteral("Artist ") + QString::number(number % 97)},
                               {QStringLiteral("song_url"), QStringLiteral("/media/audio/") + id + QStringLiteral(".ogg")},
                               {QStringLiteral("thumbnail_url"), QStringLiteral("/covers/") + id + QStringLiteral(".png")},
                               {QStringLiteral("hex_code"), QStringLiteral("336699")},
                               {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                               {QStringLiteral("waveform"), waveform}});
    }
    const QJsonValue next = to < count && !favourites ? QJsonValue(QString::number(to + 1)) : QJsonValue();
    return ScriptedReply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), items},
                                                              {QStringLiteral("next_cursor"), next}})
                                        .toJson(QJsonDocument::Compact));
  });
  peer.answerUnder(QStringLiteral("/covers/"), [](const RecordedRequest& request) {
    const int number = request.path.section(u'/', -1).section(u'.', 0, 0).toInt();
    return ScriptedReply::withType(200, coverPicture(number), "image/png");
  });
  peer.answerUnder(QStringLiteral("/"), [](const RecordedRequest&) { return ScriptedReply::json(200, "[]"); });
}

}  // namespace orvane::bench
