#pragma once

#include "server_context.h"

#include <QHash>
#include <QMutex>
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
  // The same from a memory of checks younger than touchSeconds, for the device channel, which
  // asks on every frame. Every end of a session this store makes forgets its account's checks at
  // once; ends heard from other servers call forgetRecent.
  QString recentUserForToken(const QString& token);
  void forgetRecent(const QString& userId);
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
  void announceEnded(const QString& userId);

  static constexpr qsizetype recentLimit = 10'000;
  struct RecentCheck {
    QString userId;
    qint64 checkedAt = 0;
  };

  ServerContext& context_;
  std::function<void(const QString&)> ended_;
  // Sessions end on the database workers; the channel asks on the serving thread.
  QMutex recentLock_;
  QHash<QString, RecentCheck> recent_;  // by token digest
};

}  // namespace orvane::server
