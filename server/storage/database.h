#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace orvane::server {

// The server's database: a SQLite file, or PostgreSQL for several server processes. Every
// statement is prepared and takes its values as bound parameters; no outside text is ever part
// of SQL. The statements are written for both.
class Database {
public:
  enum class Dialect { sqlite, postgresql };

  // Opens (and creates or upgrades) the database: a SQLite file's path, or a
  // postgresql://user@host[:port]/database address. Throws std::runtime_error on failure.
  explicit Database(const QString& location);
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

  Dialect dialect() const { return dialect_; }
  // For PostgreSQL's notifications (LISTEN/NOTIFY).
  QSqlDriver* driver() const { return db().driver(); }

private:
  QSqlDatabase db() const { return QSqlDatabase::database(connectionName_); }
  void migrate();
  void addSessionUseColumn();

  QString connectionName_;
  Dialect dialect_;
};

}  // namespace orvane::server
