#pragma once

#include "server_context.h"

#include <QString>

#include <functional>

namespace orvane::server {

// Sign-in sessions: 256-bit tokens kept only as their digest. Every way a session ends is told to
// the listener (after the change is stored), so the device channel can close at once.
class SessionStore {
public:
  // A session's last use is written at most this often, not on every request.
  static constexpr qint64 touchSeconds = 60;

  explicit SessionStore(ServerContext& context) : context_(context) {}
  // Told the account whose sessions (some or all) just ended.
  void onEnded(std::function<void(const QString& userId)> listener) { ended_ = std::move(listener); }

  // The account of a live session token, or empty; a use refreshes the session.
  QString userForToken(const QString& token);
  // A new session of the account; returns its token.
  QString open(const QString& userId);
  void end(const QString& token);
  // Ends every session of the account together with a change stored in the same transaction (a
  // new password, the account's removal).
  void endAll(const QString& userId, const std::function<void()>& alongWith = {});
  // The same, keeping the session of the given token.
  void endAllExcept(const QString& userId, const QString& keptToken, const std::function<void()>& alongWith = {});
  // Ends the sessions unused for too long.
  void purgeIdle();

private:
  void announceEnded(const QString& userId) const;

  ServerContext& context_;
  std::function<void(const QString&)> ended_;
};

}  // namespace orvane::server
