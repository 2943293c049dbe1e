#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>

namespace orvane::server {

// Thrown instead of a statement's own failure while the database cannot be reached; requests
// answer it with 503, and the slots of timers and sockets skip their work.
class DatabaseUnavailable : public std::runtime_error {
public:
  DatabaseUnavailable() : std::runtime_error("The server cannot reach its database. Try again in a moment.") {}
};

// The server's database: a SQLite file, or PostgreSQL for several server processes. Every
// statement is prepared and takes its values as bound parameters; no outside text is ever part
// of SQL. The statements are written for both.
// A PostgreSQL server can go away (a restart, a failover, a network cut) and come back: a
// statement that fails on a lost connection opens a new one and runs again; while none can be
// opened, statements throw DatabaseUnavailable. The outage is logged once, when it starts.
class Database final : public QObject {
  Q_OBJECT
public:
  enum class Dialect { sqlite, postgresql };

  // Opens (and creates or upgrades) the database: a SQLite file's path, or a
  // postgresql://user@host[:port]/database address. Throws std::runtime_error on failure.
  explicit Database(const QString& location);
  ~Database() override;

  // Runs a statement with positional values; throws std::runtime_error when it fails.
  QSqlQuery run(const QString& sql, std::initializer_list<QVariant> values = {});
  // The first column of the first row, or an invalid QVariant.
  QVariant scalar(const QString& sql, std::initializer_list<QVariant> values = {});

  // Runs work inside one transaction; rolls back when it throws. A connection lost on the way
  // is not replaced within it (what ran before would be lost): the work fails as unavailable.
  template <class Work>
  void transaction(Work work)
  {
    reconnectIfLost();
    db().transaction();
    ++transactionDepth_;
    try {
      work();
    } catch (...) {
      --transactionDepth_;
      db().rollback();
      throw;
    }
    --transactionDepth_;
    commit();
  }

  Dialect dialect() const { return dialect_; }
  // For PostgreSQL's notifications (LISTEN/NOTIFY).
  QSqlDriver* driver() const { return db().driver(); }

Q_SIGNALS:
  // A new connection replaced a lost one: what lived on the old one (notification
  // subscriptions, the state it was told) must be set up again.
  void reconnected();

private:
  QSqlDatabase db() const { return QSqlDatabase::database(connectionName_); }
  void migrate();
  void addSessionUseColumn();
  void commit();
  QSqlQuery execute(const QString& sql, std::initializer_list<QVariant> values);
  bool connectionAnswers();
  void reconnectIfLost();
  void markLost(const char* failure);

  QString connectionName_;
  Dialect dialect_;
  bool lost_ = false;
  int transactionDepth_ = 0;
};

}  // namespace orvane::server
