/*
 * Returns a row's share token, storing a fresh random one when the row has none, and clears the
 * token to end the share.
 */
#include "share_tokens.h"

#include "security/crypto.h"

namespace orvane::server {

QString shareTokenFor(Database& db, QLatin1StringView table, const QString& id)
{
  QString token = db.scalar(QStringLiteral("SELECT share_token FROM %1 WHERE id = ?").arg(table), {id}).toString();
  // A NULL column and an empty one both read as having no token yet.
  if (token.isEmpty()) {
    token = crypto::randomToken(16);
    db.run(QStringLiteral("UPDATE %1 SET share_token = ? WHERE id = ?").arg(table), {token, id});
  }
  return token;
}

void endShare(Database& db, QLatin1StringView table, const QString& id)
{
  db.run(QStringLiteral("UPDATE %1 SET share_token = NULL WHERE id = ?").arg(table), {id});
}

}  // namespace orvane::server
