/*
 * Drives a device-channel socket by hand for tests. The constructor connects its handlers before
 * opening, so every text frame is parsed into a JSON object and appended to frames, and a
 * disconnect sets closed. The wait helpers spin the event loop through runUntil until a condition
 * holds, and the readers then filter the collected frames by type.
 */
#pragma once

#include "features/remote/model/channel_frames.h"

#include "support/event_loop.h"
#include "support/scripted_channel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <memory>

namespace orvane::testing {

// One device on a device channel, driven by hand: it keeps every frame it receives.
class ChannelClient {
public:
  static QNetworkRequest addressOf(const QString& baseUrl, const QString& token, const QString& deviceId,
                                   const QString& name = QStringLiteral("Test device"))
  {
    return channelRequest(baseUrl, token, deviceId, name, QStringLiteral("linux"));
  }

  explicit ChannelClient(const QNetworkRequest& address)
  {
    QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
      frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    QObject::connect(socket.get(), &QWebSocket::disconnected, [this] { closed = true; });
    socket->open(address);
  }

  // Returns false once the socket has closed, so a refused or dropped handshake fails rather than
  // passing as open.
  bool waitOpen() { return runUntil([&] { return socket->state() == QAbstractSocket::ConnectedState || closed; }) && !closed; }
  void send(const QJsonObject& frame) { socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson())); }
  // The frames of a type received so far.
  QList<QJsonObject> ofType(const QString& type) const { return framesOfType(frames, type); }
  bool waitFor(const QString& type, qsizetype count = 1)
  {
    // Counts all frames of the type received since construction, not only new ones, so count must
    // include frames already seen.
    return runUntil([&] { return ofType(type).size() >= count; });
  }
  // The ids of the last device list received.
  QStringList listedIds() const
  {
    QStringList ids;
    const QList<QJsonObject> lists = ofType(QStringLiteral("devices"));
    // With no device list received yet, the result is an empty list.
    if (lists.isEmpty())
      return ids;
    for (const auto& device : lists.last().value(QStringLiteral("devices")).toArray())
      ids << device.toObject().value(QStringLiteral("id")).toString();
    return ids;
  }

  std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
  QList<QJsonObject> frames;
  bool closed = false;
};

}  // namespace orvane::testing
