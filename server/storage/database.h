#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace orvane::server {

// The server's SQLite database. Every statement is prepared and takes its values as bound
// parameters; no outside text is ever part of SQL.
class Database {
public:
  // Opens (and creates or upgrades) the database file; throws std::runtime_error on failure.
  explicit Database(const QString& path);
  ~Database();

  // Runs a statement with positional values; throws std::runtime_error when it fails.
  QSqlQuery run(const QString& sql, std::initializer_list<QVariant> values = {});
  // The first column of the first row, or an invalid QVariant.
  QVariant scalar(const QString& sql, std::initializer_list<QVariant> values = {});

  // Runs work inside one transaction; rolls back when it throws.
  template <class Work>
  void transaction(Work work)
  {
    db().transaction();
    try {
      work();
      db().commit();
    } catch (...) {
      db().rollback();
      throw;
    }
  }

private:
  QSqlDatabase db() const { return QSqlDatabase::database(connectionName_); }
  void createSchema();

  QString connectionName_;
};

}  // namespace orvane::server
