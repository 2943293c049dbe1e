/*
 * Shares online devices and device frames across servers through two PostgreSQL tables and one
 * notification channel. Each instance tags its rows with its own random process id. joined, left
 * and rejoin write rows and then announce; onNotification turns each announcement, this server's
 * own too, into a signal. A timer-driven heartbeat refreshes this server's rows and deletes any
 * server's rows older than aliveMilliseconds. A frame goes through a row whose id alone is
 * announced. elsewhere_ caches per account whether devices are online on other servers, cleared by
 * a devices announcement or a reconnect.
 */
#include "channel_relay.h"

#include "logging.h"
#include "security/crypto.h"
#include "storage/database.h"
#include "storage/slot_guard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDriver>

namespace orvane::server {

namespace {

// An empty text, not NULL: the columns take no NULL, and Qt binds a null QString as one.
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

}  // namespace

// processId_ is made fresh per instance, so rows left from an earlier run never count as this
// one's.
ChannelRelay::ChannelRelay(Database& database, std::function<qint64()> nowMilliseconds, QObject* parent)
    : QObject(parent), database_(database), now_(std::move(nowMilliseconds)), processId_(crypto::randomHex(16))
{
  subscribe();
  connect(database_.driver(), &QSqlDriver::notification, this,
          [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
            // The driver reports notifications of every channel it listens to; only this one is
            // handled.
            if (name == channelName)
              onNotification(payload.toString());
          });
  // Queued: the new connection is made in the middle of some statement.
  connect(&database_, &Database::reconnected, this, [this] {
    subscribe();
    // Announcements that would have cleared cache entries may have been missed while disconnected,
    // so the whole cache goes.
    elsewhere_.clear();
    Q_EMIT reconnected();
  }, Qt::QueuedConnection);
  // A beat every 30 000 ms refreshes rows about three times within the 90 000 ms window, so a
  // running server's rows never expire between beats.
  heartbeat_.setInterval(std::chrono::milliseconds(aliveMilliseconds / 3));
  connect(&heartbeat_, &QTimer::timeout, this, &ChannelRelay::heartbeat);
  heartbeat_.start();
}

ChannelRelay::~ChannelRelay()
{
  // Listening stops first, so the announcements sent below are not delivered back on this
  // connection.
  database_.driver()->unsubscribeFromNotification(channelName);
  // The other servers' devices learn at once that this server's devices went with it.
  guardSlot(lcServerDevices(), "Taking this server's devices off the lists", [this] {
    // The accounts are read before the delete, which removes the only record of them.
    const QSet<QString> affected = accountsHeldHere();
    database_.run(QStringLiteral("DELETE FROM channel_devices WHERE process_id = ?"), {processId_});
    for (const QString& userId : affected)
      announceDevicesOf(userId);
  });
}

void ChannelRelay::subscribe()
{
  // The driver keeps its subscriptions per connection: a new one starts without any.
  if (!database_.driver()->subscribedToNotifications().contains(channelName))
    database_.driver()->subscribeToNotification(channelName);
}

void ChannelRelay::announce(const QJsonObject& message)
{
  // pg_notify is used because it takes the channel and payload as bound parameters; NOTIFY cannot.
  database_.run(QStringLiteral("SELECT pg_notify(?, ?)"),
                {channelName, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))});
}

void ChannelRelay::hold(const QString& userId, const ListedDevice& device, qint64 now, Claim claim)
{
  // takeOver makes an existing row this server's, another server's row included, with fresh join
  // and seen times. unlessHeldElsewhere leaves any existing row untouched.
  const QString onConflict = claim == Claim::takeOver
                                 ? QStringLiteral("DO UPDATE SET name = excluded.name, platform = excluded.platform, "
                                                  "process_id = excluded.process_id, joined_at = excluded.joined_at, "
                                                  "seen_at = excluded.seen_at")
                                 : QStringLiteral("DO NOTHING");
  database_.run(QStringLiteral("INSERT INTO channel_devices (user_id, device_id, name, platform, process_id, joined_at, "
                               "seen_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, device_id) ") + onConflict,
                {userId, device.id, text(device.name), text(device.platform), processId_, now, now});
}

void ChannelRelay::announceDevicesOf(const QString& userId)
{
  announce({{QStringLiteral("kind"), QStringLiteral("devices")}, {QStringLiteral("user"), userId}});
}

void ChannelRelay::announceGone(const QString& userId, const QString& deviceId)
{
  announce({{QStringLiteral("kind"), QStringLiteral("gone")}, {QStringLiteral("user"), userId},
            {QStringLiteral("device"), deviceId}});
}

QSet<QString> ChannelRelay::accountsHeldHere()
{
  QSqlQuery users = database_.run(QStringLiteral("SELECT DISTINCT user_id FROM channel_devices WHERE process_id = ?"),
                                  {processId_});
  QSet<QString> accounts;
  while (users.next())
    accounts.insert(users.value(0).toString());
  return accounts;
}

void ChannelRelay::joined(const QString& userId, const ListedDevice& device)
{
  // The row is claimed even from another server. That server sees the change when the devices
  // announcement makes it look the row up again.
  hold(userId, device, now_(), Claim::takeOver);
  announceDevicesOf(userId);
}

bool ChannelRelay::left(const QString& userId, const QString& deviceId)
{
  // The process id in the condition means a row taken over by another server is not deleted. In
  // that case nothing is announced and false is returned.
  const QSqlQuery removed = database_.run(
      QStringLiteral("DELETE FROM channel_devices WHERE user_id = ? AND device_id = ? AND process_id = ?"),
      {userId, deviceId, processId_});
  if (removed.numRowsAffected() < 1)
    return false;
  announceGone(userId, deviceId);
  announceDevicesOf(userId);
  return true;
}

QList<ListedDevice> ChannelRelay::devicesOf(const QString& userId)
{
  // Rows past the window are hidden even before a heartbeat deletes them. device_id orders devices
  // that joined at the same millisecond.
  QSqlQuery rows = database_.run(QStringLiteral("SELECT device_id, name, platform FROM channel_devices "
                                                "WHERE user_id = ? AND seen_at >= ? ORDER BY joined_at, device_id"),
                                 {userId, now_() - aliveMilliseconds});
  QList<ListedDevice> devices;
  while (rows.next())
    devices.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()});
  return devices;
}

QString ChannelRelay::serverOf(const QString& userId, const QString& deviceId)
{
  return database_
      .scalar(QStringLiteral("SELECT process_id FROM channel_devices WHERE user_id = ? AND device_id = ? AND seen_at >= ?"),
              {userId, deviceId, now_() - aliveMilliseconds})
      .toString();
}

bool ChannelRelay::hasDevicesElsewhere(const QString& userId)
{
  const auto known = elsewhere_.constFind(userId);
  if (known != elsewhere_.cend())
    return *known;
  // LIMIT 1 only asks whether any live row of another server exists; the answer stays cached until
  // cleared.
  const bool found = database_
                         .scalar(QStringLiteral("SELECT 1 FROM channel_devices WHERE user_id = ? AND process_id <> ? "
                                                "AND seen_at >= ? LIMIT 1"),
                                 {userId, processId_, now_() - aliveMilliseconds})
                         .isValid();
  elsewhere_.insert(userId, found);
  return found;
}

void ChannelRelay::sessionsEnded(const QString& userId)
{
  announce({{QStringLiteral("kind"), QStringLiteral("sessions")}, {QStringLiteral("user"), userId}});
}

void ChannelRelay::forward(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame)
{
  const QString id = crypto::randomHex(16);
  // Only the id fits the announcement, so the frame waits in a row. A broadcast stores an empty
  // to_device, because the column takes no NULL.
  database_.run(QStringLiteral("INSERT INTO channel_frames (id, process_id, user_id, to_device, from_device, frame, sent_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {id, processId_, userId, text(toDevice), fromDevice, frame, now_()});
  announce({{QStringLiteral("kind"), QStringLiteral("frame")}, {QStringLiteral("id"), id}});
}

void ChannelRelay::rejoin(const QList<QPair<QString, ListedDevice>>& connected)
{
  // Accounts that lose rows here and accounts that regain them both hear their lists again.
  QSet<QString> affected = accountsHeldHere();
  const qint64 now = now_();
  // The delete and the inserts commit together, so other servers never see this server's devices
  // missing in between.
  database_.transaction([&] {
    database_.run(QStringLiteral("DELETE FROM channel_devices WHERE process_id = ?"), {processId_});
    for (const auto& [userId, device] : connected) {
      // A device that reconnected on another server meanwhile is that server's now.
      hold(userId, device, now, Claim::unlessHeldElsewhere);
      affected.insert(userId);
    }
  });
  for (const QString& userId : affected)
    announceDevicesOf(userId);
}

void ChannelRelay::onNotification(const QString& payload)
{
  // A payload that is not a JSON object gives an empty kind and is ignored.
  const QJsonObject message = QJsonDocument::fromJson(payload.toUtf8()).object();
  const QString kind = message.value(QStringLiteral("kind")).toString();
  const QString userId = message.value(QStringLiteral("user")).toString();
  if (kind == QStringLiteral("devices")) {
    // The cache entry goes before the signal, so handlers asking hasDevicesElsewhere get a fresh
    // answer.
    elsewhere_.remove(userId);
    Q_EMIT devicesChanged(userId);
  } else if (kind == QStringLiteral("gone")) {
    Q_EMIT deviceGone(userId, message.value(QStringLiteral("device")).toString());
  } else if (kind == QStringLiteral("sessions")) {
    Q_EMIT sessionsEndedFor(userId);
  } else if (kind == QStringLiteral("frame")) {
    guardSlot(lcServerDevices(), "Reading a frame from another server", [&] {
      // A frame row already purged or never written gives no row, and nothing is emitted.
      QSqlQuery row = database_.run(QStringLiteral("SELECT process_id, user_id, to_device, from_device, frame "
                                                   "FROM channel_frames WHERE id = ?"),
                                    {message.value(QStringLiteral("id")).toString()});
      // The sender's own server delivered to its own devices already.
      if (row.next() && row.value(0).toString() != processId_)
        Q_EMIT frameArrived(row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                            row.value(4).toString());
    });
  }
}

void ChannelRelay::heartbeat()
{
  guardSlot(lcServerDevices(), "The device channel's heartbeat", [this] {
    const qint64 now = now_();
    // Own rows are refreshed before the purge, so its cutoff of now − 90 000 ms never catches
    // them.
    database_.run(QStringLiteral("UPDATE channel_devices SET seen_at = ? WHERE process_id = ?"), {now, processId_});
    // The devices of a server that ended without a word (killed, powered off). The deletion
    // hands each row to one server only, which tells the device's account.
    QSqlQuery stale = database_.run(
        QStringLiteral("DELETE FROM channel_devices WHERE seen_at < ? RETURNING user_id, device_id"), {now - aliveMilliseconds});
    QList<QPair<QString, QString>> gone;
    while (stale.next())
      gone.append({stale.value(0).toString(), stale.value(1).toString()});
    QSet<QString> affected;
    // Each stale device gets its own gone announcement; each account gets one devices
    // announcement. For example, two stale devices of one account give two gone and one devices.
    for (const auto& [userId, deviceId] : gone) {
      announceGone(userId, deviceId);
      affected.insert(userId);
    }
    for (const QString& userId : affected)
      announceDevicesOf(userId);
    // Frames older than the alive window are purged; a notification arriving later finds no row.
    database_.run(QStringLiteral("DELETE FROM channel_frames WHERE sent_at < ?"), {now - aliveMilliseconds});
  });
}

}  // namespace orvane::server
