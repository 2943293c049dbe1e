/*
 * Keeps one WebSocket to the device channel for the signed-in user, and build runs again when the
 * user changes. A connection goes through connect, then opened, then pings every pingInterval. Any
 * disconnect goes to _lost, which drops the socket, publishes a disconnected state and schedules a
 * retry with the same token. Incoming frames either replace the device list in this holder's state
 * or are re-emitted on the shared RemoteChannel. _close sets closed_, and every callback checks
 * it, so nothing reconnects after disposal.
 */
#include "remote_connection.h"

#include "features/auth/viewmodel/current_user_notifier.h"
#include "features/remote/model/channel_frames.h"
#include "features/remote/repositories/remote_local_repository.h"

#include "core/constants/server_constats.h"
#include "core/platform/service_providers.h"
#include "core/utils/diagnostics.h"

#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace orvane {

Milliseconds RemoteConnection::retryDelay(int failedAttempts)
{
  // Capping the shift keeps the value small. For example, 3 failures give 1000 << 3 = 8000 ms,
  // while 5 or more give 32000 ms, which is cut to 30000.
  const int exponent = std::min(failedAttempts, 5);
  return std::min(Milliseconds(1000LL << exponent), Milliseconds(30'000));
}

void RemoteConnection::SocketDeleter::operator()(QWebSocket* socket) const
{
  // Signals are cut first so that close() cannot reach _lost and schedule a retry. deleteLater
  // lets a socket that is inside its own signal finish first.
  socket->disconnect();
  socket->close();
  socket->deleteLater();
}

RemoteConnection::~RemoteConnection() { _close(); }

RemoteConnectionState RemoteConnection::build()
{
  channel_ = ref().read(remoteChannelProvider);
  const std::weak_ptr<void> alive = keepAlive();
  // The weak pointer keeps the dispose callback from touching a holder that is already gone.
  ref().onDispose([this, alive] {
    if (alive.lock())
      _close();
  });
  const QString deviceId = ref().read(remoteLocalRepositoryProvider)->deviceId();
  const auto user = ref().watch(currentUserProvider);
  // Only a signed-in user with a non-empty token gets a connection. Otherwise the state stays
  // disconnected with no devices.
  if (user.value() && *user.value() && !(*user.value())->token.isEmpty()) {
    // After this build has returned, so that its state is there when the connection reports.
    QTimer::singleShot(0, [this, alive, token = (*user.value())->token] {
      if (alive.lock())
        _connect(token);
    });
  }
  return {false, deviceId, {}};
}

void RemoteConnection::_connect(QString token)
{
  if (closed_ || !mounted())
    return;
  socket_.reset(new QWebSocket);
  socket_->setMaxAllowedIncomingMessageSize(frameLimit);
  socket_->setMaxAllowedIncomingFrameSize(frameLimit);
  QWebSocket* socket = socket_.get();
  // Each new socket starts as not open, so _send drops frames until _opened runs.
  open_ = false;
  QObject::connect(socket, &QWebSocket::connected, socket, [this, socket] { _opened(socket); });
  QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& text) { _onMessage(text); });
  QObject::connect(socket, &QWebSocket::disconnected, socket,
                   [this, socket, token] { _lost(token, socket->errorString()); });
  // _opened or _lost clears this limit, whichever comes first.
  openLimit_ = ref().read(state::clockProvider)->startTimer(openTimeLimit, [this, socket] {
    socket->abort();  // ends in disconnected, and so in a retry
  });
  const QString name = ref().read(hostNameProvider)->name();
  socket->open(channelRequest(ServerConstats::productionUrl(), token, state().deviceId, name, thisPlatform()));
}

void RemoteConnection::_opened(QWebSocket* socket)
{
  openLimit_.reset();
  if (closed_ || !mounted()) {
    socket->close();
    return;
  }
  open_ = true;
  // This is the only place the failure count returns to zero, so the delay sequence restarts after
  // a success.
  channel_->failedAttempts = 0;
  RemoteConnectionState next = state();
  next.connected = true;
  setState(next);
  _schedulePing();
}

void RemoteConnection::_schedulePing()
{
  // Each tick sends a ping and schedules the next one in pingTimer_.
  pingTimer_ = ref().read(state::clockProvider)->startTimer(pingInterval, [this] {
    _send(pingFrame());
    _schedulePing();
  });
}

void RemoteConnection::_lost(QString token, QString reason)
{
  if (closed_ || !mounted())
    return;
  // Only a connection that never opened is logged, as a failed attempt.
  if (!open_)
    logDiagnostic(QStringLiteral("Device connection failed: "), reason);
  openLimit_.reset();
  pingTimer_.reset();
  open_ = false;
  // The socket is inside its own signal here; it goes once that has returned.
  socket_.reset();
  setState({false, state().deviceId, {}});
  // The count is read before it is incremented. So the first loss waits 1000 ms and the second
  // waits 2000 ms.
  const Milliseconds wait = retryDelay(channel_->failedAttempts++);
  // The retry reuses the token that was captured when connecting.
  retryTimer_ = ref().read(state::clockProvider)->startTimer(wait, [this, token] { _connect(token); });
}

void RemoteConnection::_close()
{
  if (closed_)
    return;
  closed_ = true;
  retryTimer_.reset();
  pingTimer_.reset();
  openLimit_.reset();
  socket_.reset();
}

void RemoteConnection::_onMessage(const QString& text)
{
  try {
    const ChannelFrame frame = readChannelFrame(text);
    // Device lists change this holder's state. The other frame kinds go out as RemoteChannel
    // signals, so their listeners survive reconnects.
    if (const auto* devices = std::get_if<DevicesFrame>(&frame)) {
      RemoteConnectionState next = state();
      next.devices = devices->devices;
      setState(next);
    } else if (const auto* command = std::get_if<RemoteCommand>(&frame)) {
      Q_EMIT channel_->commandReceived(*command);
    } else if (const auto* message = std::get_if<RemoteStateMessage>(&frame)) {
      Q_EMIT channel_->stateReceived(*message);
    } else if (const auto* gone = std::get_if<GoneFrame>(&frame)) {
      Q_EMIT channel_->deviceGone(gone->deviceId);
    }
  } catch (const std::exception& error) {
    // A malformed frame is logged and dropped, and the connection stays up.
    logDiagnostic(QStringLiteral("Bad message from the server: "), QString::fromUtf8(error.what()));
  }
}

void RemoteConnection::sendCommand(const QString& target, const QString& action, const std::optional<QJsonObject>& data)
{
  _send(commandFrame(target, action, data));
}

void RemoteConnection::sendState(const JsonFields& data) { _send(stateFrame(data)); }

void RemoteConnection::_send(const QString& frame)
{
  // Without an open socket, the frame is dropped silently.
  if (socket_ && open_)
    socket_->sendTextMessage(frame);
}

}  // namespace orvane
