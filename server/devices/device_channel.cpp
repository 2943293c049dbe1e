#include "device_channel.h"

#include "channel_relay.h"
#include "upgrade_gate.h"

#include "accounts/session_store.h"
#include "http/http_types.h"
#include "logging.h"
#include "storage/slot_guard.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QNetworkRequest>
#include <QWebSocket>

#include <algorithm>
#include <utility>

namespace orvane::server {

namespace {

constexpr qsizetype nameLimit = 100;
constexpr qsizetype platformLimit = 20;

struct Admission {
  QString token;
  QString deviceId;
  QString name;
  QString platform;
};

// The session token travels in the Authorization header, which proxies do not log; older clients
// put it in the address.
Admission admissionOf(const QUrl& target, const QByteArray& authorization)
{
  const QUrlQuery query(target);
  const auto value = [&](const char* key) {
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
  };
  const QString bearer = bearerTokenOf(authorization);
  return {bearer.isEmpty() ? value("token") : bearer, value("device_id"), value("name").trimmed().left(nameLimit),
          value("platform").trimmed().left(platformLimit)};
}

bool isUsableDeviceId(const QString& id)
{
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  return plain.match(id).hasMatch();
}

}  // namespace

struct DeviceChannel::Device {
  QString userId;
  QString token;
  ListedDevice listed;
  double frameAllowance = 0;
  QElapsedTimer sinceAllowance;
  bool overflowing = false;
  std::unique_ptr<QWebSocket, void (*)(QWebSocket*)> socket{nullptr, [](QWebSocket* s) { s->deleteLater(); }};
  std::unique_ptr<QTimer> silence;
};

DeviceChannel::DeviceChannel(SessionStore& sessions, Limits limits, ChannelRelay* relay, QObject* parent)
    : QObject(parent),
      sessions_(sessions),
      limits_(limits),
      relay_(relay),
      handshakes_(QStringLiteral("orvane-server"), QWebSocketServer::NonSecureMode)
{
  connect(&handshakes_, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* socket = handshakes_.nextPendingConnection())
      join(socket);
  });
  if (relay_) {
    connect(relay_, &ChannelRelay::devicesChanged, this, [this](const QString& userId) {
      guardSlot(lcServerDevices(), "Sending a device list", [&] {
        dropReplacedElsewhere(userId);
        announceDevices(userId);
      });
    });
    connect(relay_, &ChannelRelay::deviceGone, this, &DeviceChannel::tellGone);
    connect(relay_, &ChannelRelay::sessionsEndedFor, this, [this](const QString& userId) {
      guardSlot(lcServerDevices(), "Closing the channels of ended sessions", [&] { dropEndedSessions(userId); });
    });
    connect(relay_, &ChannelRelay::frameArrived, this, &DeviceChannel::deliver);
    connect(relay_, &ChannelRelay::reconnected, this, [this] {
      QList<QPair<QString, ListedDevice>> connected;
      for (const auto& device : devices_)
        connected.append({device->userId, device->listed});
      guardSlot(lcServerDevices(), "Listing this server's devices again", [&] { relay_->rejoin(connected); });
    });
  }
}

DeviceChannel::~DeviceChannel()
{
  for (const auto& device : devices_)
    device->socket->disconnect(this);
}

void DeviceChannel::takeUpgrade(QTcpSocket* socket, const QUrl& target, const QByteArray& authorization)
{
  const Admission admission = admissionOf(target, authorization);
  QString userId;
  bool full = false;
  // The device list of an account on several servers is read from the database, like the session.
  const bool checked = guardSlot(lcServerDevices(), "Checking a device's session", [&] {
    userId = sessions_.userForToken(admission.token);
    full = !userId.isEmpty() && atDeviceLimit(userId, admission.deviceId);
  });
  if (!checked) {
    UpgradeGate::refuse(socket, "503 Service Unavailable");
    return;
  }
  if (userId.isEmpty()) {
    UpgradeGate::refuse(socket, "401 Unauthorized");
    return;
  }
  if (!isUsableDeviceId(admission.deviceId)) {
    UpgradeGate::refuse(socket, "400 Bad Request");
    return;
  }
  if (full) {
    UpgradeGate::refuse(socket, "429 Too Many Requests",
                        QStringLiteral("This account has %1 devices connected. Close Orvane Music on one of them first.")
                            .arg(limits_.devicesPerAccount));
    return;
  }
  socket->setParent(this);
  // Frames are small and each one matters at once: held back until the one before is
  // acknowledged (Nagle), a state frame behind a position frame waited for the client's delayed
  // acknowledgement, 40 ms.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  handshakes_.handleConnection(socket);
  // The head the gate peeked at is still unread.
  QMetaObject::invokeMethod(socket, [socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
}

void DeviceChannel::join(QWebSocket* socket)
{
  const Admission admission = admissionOf(socket->requestUrl(), socket->request().rawHeader("Authorization"));
  QString userId;
  bool full = true;
  // Checked again: upgrades made side by side all passed the gate before any joined.
  guardSlot(lcServerDevices(), "Checking a device's session", [&] {
    userId = sessions_.userForToken(admission.token);
    full = !userId.isEmpty() && atDeviceLimit(userId, admission.deviceId);
  });
  if (userId.isEmpty() || !isUsableDeviceId(admission.deviceId) || full) {
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    socket->deleteLater();
    return;
  }
  socket->setMaxAllowedIncomingMessageSize(messageLimit);
  socket->setMaxAllowedIncomingFrameSize(messageLimit);
  // A second connection of the same device takes the place of the first, which ends silently.
  if (Device* earlier = find(userId, admission.deviceId))
    forget(earlier);
  auto device = std::make_unique<Device>();
  device->userId = userId;
  device->token = admission.token;
  device->listed = {admission.deviceId, admission.name.isEmpty() ? QStringLiteral("Unknown device") : admission.name,
                    admission.platform};
  device->socket.reset(socket);
  device->frameAllowance = limits_.frameBurst;
  device->sinceAllowance.start();
  device->silence = std::make_unique<QTimer>();
  device->silence->setSingleShot(true);
  device->silence->setInterval(silenceLimit);
  Device* joined = device.get();
  connect(device->silence.get(), &QTimer::timeout, this, [socket] { socket->abort(); });
  connect(socket, &QWebSocket::textMessageReceived, this, [this, joined](const QString& text) { receive(joined, text); });
  connect(socket, &QWebSocket::disconnected, this, [this, joined] { leave(joined); });
  device->silence->start();
  devices_.push_back(std::move(device));
  // With a relay every server, this one too, hears of the join and sends the list. Without the
  // database the device stays connected and is listed when the database is back.
  if (relay_)
    guardSlot(lcServerDevices(), "Listing a device that joined", [&] { relay_->joined(userId, joined->listed); });
  else
    announceDevices(userId);
}

void DeviceChannel::closeDetached(Device* device, QWebSocketProtocol::CloseCode code, const QString& reason)
{
  // The socket leaves its entry, so nothing more is delivered to it, but stays until its close
  // frame is out and answered (or the client lingers too long).
  QWebSocket* socket = device->socket.release();
  socket->disconnect(this);
  connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(closeGrace, socket, [socket] { socket->abort(); });
  socket->close(code, reason);
}

void DeviceChannel::forget(Device* device)
{
  closeDetached(device, QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Replaced by a newer connection"));
  std::erase_if(devices_, [device](const auto& entry) { return entry.get() == device; });
}

void DeviceChannel::dropReplacedElsewhere(const QString& userId)
{
  std::vector<Device*> replaced;
  for (const auto& device : devices_) {
    if (device->userId != userId)
      continue;
    const QString server = relay_->serverOf(userId, device->listed.id);
    if (!server.isEmpty() && server != relay_->processId())
      replaced.push_back(device.get());
  }
  for (Device* device : replaced)
    forget(device);
}

void DeviceChannel::leave(Device* device)
{
  const auto it = std::find_if(devices_.begin(), devices_.end(), [device](const auto& d) { return d.get() == device; });
  if (it == devices_.end())
    return;
  const QString userId = device->userId;
  const QString deviceId = device->listed.id;
  if (const auto& socket = (*it)->socket)
    socket->disconnect(this);
  devices_.erase(it);
  // With a relay the announcements come back to every server, unless the device is online on
  // another server by now.
  if (relay_) {
    guardSlot(lcServerDevices(), "Taking a device that left off the list", [&] { relay_->left(userId, deviceId); });
    return;
  }
  tellGone(userId, deviceId);
  announceDevices(userId);
}

void DeviceChannel::endChannel(Device* device) { drop(device, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Session ended")); }

void DeviceChannel::drop(Device* device, QWebSocketProtocol::CloseCode code, const QString& reason)
{
  closeDetached(device, code, reason);
  leave(device);
}

bool DeviceChannel::atDeviceLimit(const QString& userId, const QString& deviceId) const
{
  const QList<ListedDevice> online = devicesOf(userId);
  const bool known = std::any_of(online.begin(), online.end(), [&](const ListedDevice& d) { return d.id == deviceId; });
  return !known && online.size() >= limits_.devicesPerAccount;
}

bool DeviceChannel::withinFrameRate(Device* device)
{
  const double refill = static_cast<double>(device->sinceAllowance.restart()) * limits_.framesPerSecond / 1000.0;
  device->frameAllowance = std::min<double>(limits_.frameBurst, device->frameAllowance + refill);
  if (device->frameAllowance < 1)
    return false;
  device->frameAllowance -= 1;
  return true;
}

void DeviceChannel::send(Device* device, const QString& frame)
{
  // What waited before this frame counts: one large frame (a long queue) read at once is no
  // backlog. Dropped after the current work: the caller may be walking the devices.
  const qint64 waiting = device->socket->bytesToWrite();
  device->socket->sendTextMessage(frame);
  if (waiting > limits_.unsentBytes && !std::exchange(device->overflowing, true))
    QMetaObject::invokeMethod(this, &DeviceChannel::dropOverflowing, Qt::QueuedConnection);
}

void DeviceChannel::dropOverflowing()
{
  std::vector<Device*> overflowing;
  for (const auto& device : devices_) {
    if (device->overflowing)
      overflowing.push_back(device.get());
  }
  for (Device* device : overflowing)
    drop(device, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Not reading"));
}

void DeviceChannel::sessionsEnded(const QString& userId)
{
  // Later, not inside the statement that ended them: that may be the check of one of these
  // very devices.
  QMetaObject::invokeMethod(this, [this, userId] {
    guardSlot(lcServerDevices(), "Closing the channels of ended sessions", [&] {
      if (relay_)
        relay_->sessionsEnded(userId);  // every server, this one too, hears of it
      else
        dropEndedSessions(userId);
    });
  }, Qt::QueuedConnection);
}

void DeviceChannel::dropEndedSessions(const QString& userId)
{
  // Also when another server ended them: this one's memory of checks knows nothing of it.
  sessions_.forgetRecent(userId);
  std::vector<Device*> ended;
  for (const auto& device : devices_) {
    if (device->userId == userId && sessions_.userForToken(device->token) != userId)
      ended.push_back(device.get());
  }
  for (Device* device : ended)
    endChannel(device);
}

void DeviceChannel::tellGone(const QString& userId, const QString& deviceId)
{
  const QString gone = goneFrame(deviceId);
  for (const auto& other : devices_) {
    if (other->userId == userId && other->listed.id != deviceId)
      send(other.get(), gone);
  }
}

void DeviceChannel::deliver(const QString& userId, const QString& toDevice, const QString& fromDevice, const QString& frame)
{
  for (const auto& device : devices_) {
    if (device->userId != userId || device->listed.id == fromDevice)
      continue;
    if (toDevice.isEmpty() || device->listed.id == toDevice)
      send(device.get(), frame);
  }
}

void DeviceChannel::receive(Device* device, const QString& text)
{
  // The device is there, whatever becomes of its frame.
  device->silence->start();
  if (!withinFrameRate(device)) {
    drop(device, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many messages"));
    return;
  }
  // Without the database the frame is dropped, as its sender's session cannot be checked.
  guardSlot(lcServerDevices(), "Handling a device's frame", [&] { handle(device, text); });
}

void DeviceChannel::handle(Device* device, const QString& text)
{
  // A session that ended (signed out, account deleted) ends its channel too.
  if (sessions_.recentUserForToken(device->token) != device->userId) {
    endChannel(device);
    return;
  }
  const std::optional<DeviceFrame> frame = readDeviceFrame(text);
  if (!frame)
    return;
  switch (frame->kind) {
  case DeviceFrame::Kind::ping: return;
  case DeviceFrame::Kind::command: {
    if (frame->to == device->listed.id)
      return;
    const QString relayed = relayedCommand(device->listed.id, *frame);
    if (Device* target = find(device->userId, frame->to))
      send(target, relayed);
    else if (relay_ && !relay_->serverOf(device->userId, frame->to).isEmpty())
      relay_->forward(device->userId, frame->to, device->listed.id, relayed);
    return;
  }
  case DeviceFrame::Kind::state: {
    // Every other device of the account gets a copy: a state is small, or it ends its channel.
    if (text.size() > limits_.stateFrameBytes / 3 && text.toUtf8().size() > limits_.stateFrameBytes) {
      drop(device, QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("message too big"));
      return;
    }
    const QString relayed = relayedState(device->listed.id, *frame);
    deliver(device->userId, {}, device->listed.id, relayed);
    if (relay_ && relay_->hasDevicesElsewhere(device->userId))
      relay_->forward(device->userId, {}, device->listed.id, relayed);
    return;
  }
  }
}

void DeviceChannel::announceDevices(const QString& userId)
{
  const QString frame = devicesFrame(devicesOf(userId));
  for (const auto& device : devices_) {
    if (device->userId == userId)
      send(device.get(), frame);
  }
}

QList<ListedDevice> DeviceChannel::devicesOf(const QString& userId) const
{
  return relay_ ? relay_->devicesOf(userId) : localDevicesOf(userId);
}

QList<ListedDevice> DeviceChannel::localDevicesOf(const QString& userId) const
{
  QList<ListedDevice> listed;
  for (const auto& device : devices_) {
    if (device->userId == userId)
      listed.append(device->listed);
  }
  return listed;
}

DeviceChannel::Device* DeviceChannel::find(const QString& userId, const QString& deviceId) const
{
  for (const auto& device : devices_) {
    if (device->userId == userId && device->listed.id == deviceId)
      return device.get();
  }
  return nullptr;
}

}  // namespace orvane::server
