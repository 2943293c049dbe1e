#pragma once

#include "remote_channel.h"

#include "core/network/api_request.h"
#include "core/state/state.h"

#include <memory>
#include <optional>

class QWebSocket;

namespace orvane {

class TimerHandle;

// This device's one connection to the server's device channel while a user is signed in: the
// list of the account's online devices, commands to them and playback states from them. A lost
// connection is tried again after 1, 2, 4, 8, 16 and then every 30 seconds. Nothing is queued:
// what is sent while not connected is lost.
class RemoteConnection : public state::Holder<RemoteConnectionState> {
public:
  static constexpr Milliseconds pingInterval{25'000};
  // An opening that neither succeeds nor fails (a silent network) counts as failed after this.
  static constexpr Milliseconds openTimeLimit{15'000};
  // Larger frames (a play command with a long queue is the largest) end the connection.
  static constexpr quint64 frameLimit = 4 * 1024 * 1024;

  static Milliseconds retryDelay(int failedAttempts);

  ~RemoteConnection() override;
  RemoteConnectionState build() override;

  void sendCommand(const QString& target, const QString& action, const std::optional<QJsonObject>& data = std::nullopt);
  void sendState(const JsonFields& data);
  // The command, state and gone events; they stay the same object across users.
  RemoteChannel& channel() { return *channel_; }

private:
  struct SocketDeleter {
    void operator()(QWebSocket* socket) const;
  };
  using Socket = std::unique_ptr<QWebSocket, SocketDeleter>;

  void _connect(QString token);
  void _opened(QWebSocket* socket);
  void _lost(QString token, QString reason);
  void _close();
  void _onMessage(const QString& text);
  void _send(const QString& frame);
  void _schedulePing();

  std::shared_ptr<RemoteChannel> channel_;
  Socket socket_;
  bool open_ = false;
  bool closed_ = false;
  std::unique_ptr<TimerHandle> retryTimer_;
  std::unique_ptr<TimerHandle> pingTimer_;
  std::unique_ptr<TimerHandle> openLimit_;
};

inline const state::HolderCell<RemoteConnection> remoteConnectionProvider{QStringLiteral("remoteConnectionProvider"),
                                                                          state::Lifetime::KeptAlive};

}  // namespace orvane
