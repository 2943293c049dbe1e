#pragma once

#include "storage/database.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace orvane::server {

// What every part of the server shares: the database, the data folder and the clock (tests move
// it to check expiry).
struct ServerContext {
  Database& db;
  QString dataFolder;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  qint64 nowSeconds() const { return now().toSecsSinceEpoch(); }
  QString nowIso() const { return now().toUTC().toString(Qt::ISODateWithMs); }
  QString mediaFolder(const QString& kind) const { return dataFolder + QStringLiteral("/media/") + kind; }
};

}  // namespace orvane::server
