/*
 * Resolves session tokens to accounts through the digest of the token, refreshing a session's last
 * use at most once per touchSeconds and deleting one found idle too long. recentUserForToken puts
 * a mutex-guarded memory of recent answers in front of that lookup. Every path here that deletes
 * sessions calls announceEnded, which drops the account's remembered checks before calling the
 * listener, so no remembered check outlives a session this store ended.
 */
#include "session_store.h"

#include "security/crypto.h"

#include <QSet>
#include <QSqlQuery>

namespace orvane::server {

QString SessionStore::userForToken(const QString& token)
{
  // An empty token never matches and costs neither a digest nor a query.
  if (token.isEmpty())
    return {};
  const QString tokenHash = crypto::digest(token);
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT user_id, last_used_at FROM sessions WHERE token_hash = ?"),
                                  {tokenHash});
  if (!row.next())
    return {};
  const QString userId = row.value(0).toString();
  const qint64 now = context_.nowSeconds();
  const qint64 lastUsed = row.value(1).toLongLong();
  // A session used exactly sessionIdleSeconds ago still lives, matching purgeIdle, which deletes
  // only those with last_used_at older than now minus the limit.
  if (now - lastUsed > context_.sessionIdleSeconds) {
    context_.db.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {tokenHash});
    announceEnded(userId);
    return {};
  }
  // With touchSeconds 60, a session last used at 1000 is not rewritten when checked at 1030 but is
  // at 1060, so last_used_at can lag real use by under a minute.
  if (now - lastUsed >= touchSeconds)
    context_.db.run(QStringLiteral("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?"), {now, tokenHash});
  return userId;
}

QString SessionStore::recentUserForToken(const QString& token)
{
  const QString tokenHash = crypto::digest(token);
  const qint64 now = context_.nowSeconds();
  {
    const QMutexLocker locked(&recentLock_);
    const auto found = recent_.constFind(tokenHash);
    // A check younger than touchSeconds answers without the database and without touching last
    // use.
    if (found != recent_.constEnd() && now - found->checkedAt < touchSeconds)
      return found->userId;
  }
  // The lock is not held across the database lookup, so other threads' remembered checks are not
  // kept waiting on the query.
  const QString userId = userForToken(token);
  const QMutexLocker locked(&recentLock_);
  // Checks only matter while young: the old ones go before the memory grows.
  if (recent_.size() >= recentLimit)
    recent_.removeIf([&](const auto& check) { return now - check.value().checkedAt >= touchSeconds; });
  // A failed lookup removes any remembered check instead of remembering the empty answer, so the
  // next call asks the database again.
  if (userId.isEmpty())
    recent_.remove(tokenHash);
  else
    recent_.insert(tokenHash, {userId, now});
  return userId;
}

void SessionStore::forgetRecent(const QString& userId)
{
  const QMutexLocker locked(&recentLock_);
  recent_.removeIf([&](const auto& check) { return check.value().userId == userId; });
}

QString SessionStore::open(const QString& userId)
{
  const QString token = crypto::randomToken();
  const qint64 now = context_.nowSeconds();
  context_.db.run(QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, last_used_at) VALUES (?, ?, ?, ?)"),
                  {crypto::digest(token), userId, now, now});
  return token;
}

void SessionStore::end(const QString& token)
{
  // RETURNING yields the owner only when a row was deleted, so an unknown or already ended token
  // announces nothing.
  QSqlQuery ended = context_.db.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ? RETURNING user_id"),
                                    {crypto::digest(token)});
  if (ended.next())
    announceEnded(ended.value(0).toString());
}

void SessionStore::endAll(const QString& userId, const std::function<void()>& alongWith)
{
  // alongWith runs in the same transaction as the delete, so the change it makes and the ended
  // sessions are stored together; the announcement follows the transaction.
  context_.db.transaction([&] {
    if (alongWith)
      alongWith();
    context_.db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
  });
  announceEnded(userId);
}

void SessionStore::endAllExcept(const QString& userId, const QString& keptToken, const std::function<void()>& alongWith)
{
  context_.db.transaction([&] {
    if (alongWith)
      alongWith();
    // The kept session is matched by digest, so the caller passes the plain token.
    context_.db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?"),
                    {userId, crypto::digest(keptToken)});
  });
  // The account is announced even when no other session existed, which also clears its remembered
  // checks, the kept session's included.
  announceEnded(userId);
}

void SessionStore::purgeIdle()
{
  QSqlQuery expired = context_.db.run(QStringLiteral("DELETE FROM sessions WHERE last_used_at < ? RETURNING user_id"),
                                      {context_.nowSeconds() - context_.sessionIdleSeconds});
  // A set announces each account once even when several of its sessions expired together.
  QSet<QString> users;
  while (expired.next())
    users.insert(expired.value(0).toString());
  for (const QString& userId : users)
    announceEnded(userId);
}

void SessionStore::announceEnded(const QString& userId)
{
  forgetRecent(userId);
  if (ended_)
    ended_(userId);
}

}  // namespace orvane::server
