#pragma once

#include "security/crypto.h"
#include "storage/database.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace orvane::server {

// What every part of the server shares: the database, the data folder, the address it hands out
// in links, how it sends mail, and the clock (tests move it to check expiry).
struct ServerContext {
  Database& db;
  QString dataFolder;
  // "scheme://host[:port]" as clients reach the server; share links are built on it.
  QString publicUrl;
  // The development server (--demo) may write secrets such as reset codes to its log.
  bool demo = false;
  // A sendmail-compatible program that reads a whole message on its standard input ("-t").
  QString sendmailProgram;
  // A session that has not been used for this long has ended.
  qint64 sessionIdleSeconds = 30LL * 24 * 60 * 60;
  crypto::PasswordCost passwordCost = crypto::PasswordCost::interactive();
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  qint64 nowSeconds() const { return now().toSecsSinceEpoch(); }
  QString nowIso() const { return now().toUTC().toString(Qt::ISODateWithMs); }
  QString mediaFolder(const QString& kind) const { return dataFolder + QStringLiteral("/media/") + kind; }
};

}  // namespace orvane::server
