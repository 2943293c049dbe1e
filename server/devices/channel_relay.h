#pragma once

#include "device_frames.h"

#include <QObject>
#include <QTimer>

namespace orvane::server {

class Database;

// The device channel across the servers of one PostgreSQL database: each server keeps its own
// connections, the database knows every online device, and frames for a device on another
// server travel through it (a row, announced by NOTIFY; payloads of NOTIFY are too small for a
// play command with its queue). Each server hears every announcement, its own included.
class ChannelRelay final : public QObject {
  Q_OBJECT
public:
  static inline const QString channelName = QStringLiteral("orvane_channel");
  // Rows of a server that stopped without saying so (a crash) count for this long.
  static constexpr qint64 aliveMilliseconds = 90'000;

  // Times are milliseconds since the epoch: the join order of devices is kept by them.
  ChannelRelay(Database& database, std::function<qint64()> nowMilliseconds, QObject* parent = nullptr);
  ~ChannelRelay() override;

  const QString& processId() const { return processId_; }
  void joined(const QString& userId, const ListedDevice& device);
  // False when the device's row belongs to another server now (it reconnected there).
  bool left(const QString& userId, const QString& deviceId);
  QList<ListedDevice> devicesOf(const QString& userId);
  // The server holding the device; empty when it is offline.
  QString serverOf(const QString& userId, const QString& deviceId);
  // toDevice empty: every device of the account but the sender.
  void forward(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame);

Q_SIGNALS:
  void devicesChanged(const QString& userId);
  void deviceGone(const QString& userId, const QString& deviceId);
  void frameArrived(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame);

private:
  void announce(const QJsonObject& message);
  void onNotification(const QString& payload);
  void stillHere();

  Database& database_;
  std::function<qint64()> now_;
  QString processId_;
  QTimer heartbeat_;
};

}  // namespace orvane::server
