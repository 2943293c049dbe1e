#pragma once

#include "device_frames.h"

#include <QObject>
#include <QTimer>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

#include <memory>
#include <vector>

class QTcpSocket;
class QWebSocket;

namespace orvane::server {

class ChannelRelay;
class SessionStore;

// The device channel: every signed-in device keeps one WebSocket here. Each device learns which
// devices of its own account are online, and commands and playback states travel between them.
// Nothing ever crosses from one account to another.
class DeviceChannel final : public QObject {
  Q_OBJECT
public:
  static inline const QString path = QStringLiteral("/devices/remote");
  // A play command carries its queue (about 1.5 KB a song): room for a few thousand songs.
  static constexpr quint64 messageLimit = 4 * 1024 * 1024;
  // The devices ping every 25 s; one that stays silent this long is gone (a dropped link may
  // never close its socket).
  static constexpr std::chrono::seconds silenceLimit{75};
  // A channel the server closes gets this long to answer the close before it is cut.
  static constexpr std::chrono::seconds closeGrace{5};

  // What one account and one device may take of the server.
  struct Limits {
    int devicesPerAccount = 10;
    // The app's state frames are a few hundred bytes; commands carry queues and may be larger.
    qsizetype stateFrameBytes = 64 * 1024;
    // Frames a device may send: a burst, then so many a second.
    int frameBurst = 40;
    int framesPerSecond = 20;
    // Data waiting to go to a device that does not read; past it the device is dropped (it
    // connects again and gets a fresh state).
    qint64 unsentBytes = 1024 * 1024;
  };

  // With a relay, the devices of the other servers of the same database count too.
  explicit DeviceChannel(SessionStore& sessions, Limits limits, ChannelRelay* relay = nullptr, QObject* parent = nullptr);
  ~DeviceChannel() override;

  // An upgrade request to the channel's path, before the handshake: refused with 401 without a
  // live session token (in "Authorization: Bearer …", or from older clients in the address),
  // 400 without a usable device id; otherwise the handshake goes on.
  void takeUpgrade(QTcpSocket* socket, const QUrl& target, const QByteArray& authorization);

  // Sessions of the account ended: their channels close at once, on every server.
  void sessionsEnded(const QString& userId);

  // The devices online for an account, in the order they joined.
  QList<ListedDevice> devicesOf(const QString& userId) const;
  // The devices of the account connected to this server.
  QList<ListedDevice> localDevicesOf(const QString& userId) const;

private:
  struct Device;

  void join(QWebSocket* socket);
  void leave(Device* device);
  void endChannel(Device* device);
  void drop(Device* device, QWebSocketProtocol::CloseCode code, const QString& reason);
  // Whether the account already has as many devices as it may, this one not among them.
  bool atDeviceLimit(const QString& userId, const QString& deviceId) const;
  // Takes one of the device's frames; false when it has sent too many.
  bool withinFrameRate(Device* device);
  void send(Device* device, const QString& frame);
  void dropOverflowing();
  void dropEndedSessions(const QString& userId);
  void receive(Device* device, const QString& text);
  void handle(Device* device, const QString& text);
  void announceDevices(const QString& userId);
  void tellGone(const QString& userId, const QString& deviceId);
  void deliver(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame);
  void dropReplacedElsewhere(const QString& userId);
  void forget(Device* device);
  void closeDetached(Device* device, QWebSocketProtocol::CloseCode code, const QString& reason);
  Device* find(const QString& userId, const QString& deviceId) const;

  SessionStore& sessions_;
  Limits limits_;
  ChannelRelay* relay_;
  QWebSocketServer handshakes_;
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace orvane::server
