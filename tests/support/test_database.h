#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace orvane::testing {

// The database for one test server: none (a SQLite file in its data folder) unless the run has a
// PostgreSQL cluster (ORVANE_TEST_POSTGRES, set by with_postgres.sh), where each server gets a
// database of its own.
inline QString freshTestDatabase()
{
  const QString cluster = qEnvironmentVariable("ORVANE_TEST_POSTGRES");
  if (cluster.isEmpty())
    return {};
  static int made = 0;
  // Made here from numbers only, so it may stand in the statement.
  const QString name = QStringLiteral("orvane_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
  const QUrl address(cluster);
  {
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("orvane-test-admin"));
    admin.setHostName(address.host());
    admin.setPort(address.port());
    admin.setUserName(address.userName());
    admin.setDatabaseName(QStringLiteral("postgres"));
    if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + name))
      throw std::runtime_error("Cannot make a test database: " + admin.lastError().text().toStdString());
    admin.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("orvane-test-admin"));
  return cluster + u'/' + name;
}

}  // namespace orvane::testing
