#pragma once

#include "device_frames.h"

#include <QHash>
#include <QObject>
#include <QSet>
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
  // Whether a device of the account is online on another server: only then does a state frame
  // go through the database. Known from the last device list of the account.
  bool hasDevicesElsewhere(const QString& userId);
  // Tells every server that sessions of the account ended, so they close those channels.
  void sessionsEnded(const QString& userId);
  // toDevice empty: every device of the account but the sender.
  void forward(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame);
  // After an outage the rows of this server may be stale or purged: they become exactly the
  // devices connected here, and every account concerned hears its list again.
  void rejoin(const QList<QPair<QString, ListedDevice>>& connected);
  // Marks this server's devices as still here and removes what other servers left behind; runs
  // every 30 s by itself.
  void heartbeat();

Q_SIGNALS:
  void devicesChanged(const QString& userId);
  void deviceGone(const QString& userId, const QString& deviceId);
  void sessionsEndedFor(const QString& userId);
  void frameArrived(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame);
  // The database connection was replaced; what was announced meanwhile was missed.
  void reconnected();

private:
  void announce(const QJsonObject& message);
  void onNotification(const QString& payload);
  void subscribe();
  enum class Claim { takeOver, unlessHeldElsewhere };
  // Writes the device's row as held by this server.
  void hold(const QString& userId, const ListedDevice& device, qint64 now, Claim claim);
  void announceDevicesOf(const QString& userId);
  void announceGone(const QString& userId, const QString& deviceId);
  QSet<QString> accountsHeldHere();

  Database& database_;
  std::function<qint64()> now_;
  QString processId_;
  QTimer heartbeat_;
  QHash<QString, bool> elsewhere_;
};

}  // namespace orvane::server
