#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <map>
#include <memory>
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
// Each thread that uses it gets a connection of its own (a connection serves one thread only), so
// handlers on several worker threads run their statements side by side.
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

  // Runs a statement with positional values; throws std::runtime_error when it fails. Read the
  // result before the same statement runs again on this thread (it is kept prepared).
  QSqlQuery run(const QString& sql, const QVariantList& values = {});
  // The first column of the first row, or an invalid QVariant.
  QVariant scalar(const QString& sql, const QVariantList& values = {});

  // Runs work inside one transaction; rolls back when it throws. A connection lost on the way
  // is not replaced within it (what ran before would be lost): the work fails as unavailable.
  // Work that runs inside another transaction becomes part of it.
  template <class Work>
  void transaction(Work work)
  {
    const bool outermost = connection().transactionDepth == 0;
    if (outermost) {
      reconnectIfLost();
      begin();
    }
    ++connection().transactionDepth;
    try {
      work();
    } catch (...) {
      --connection().transactionDepth;
      if (outermost)
        db().rollback();
      throw;
    }
    --connection().transactionDepth;
    if (outermost)
      commit();
  }

  Dialect dialect() const { return dialect_; }
  // For PostgreSQL's notifications (LISTEN/NOTIFY): the driver of the calling thread's connection.
  QSqlDriver* driver() const { return db().driver(); }

Q_SIGNALS:
  // A new connection replaced the lost one of the thread that made this object: what lived on the
  // old one (notification subscriptions, the state it was told) must be set up again.
  void reconnected();

private:
  struct ThreadConnection {
    QString name;
    bool lost = false;
    int transactionDepth = 0;
    // By statement text; a result must be read before its statement runs again on the thread.
    QHash<QString, QSqlQuery> prepared;
  };
  // The calling thread's connection, made and opened on its first statement.
  ThreadConnection& connection() const;
  void open(const QString& name) const;
  QSqlDatabase db() const { return QSqlDatabase::database(connection().name); }
  void migrate();
  void addSessionUseColumn();
  bool addsPresentColumn(const QString& statement);
  void commit();
  QSqlQuery execute(const QString& sql, const QVariantList& values);
  QSqlQuery prepared(const QString& sql);
  void releaseSnapshot(QSqlQuery& query) const;
  void begin();
  bool connectionAnswers();
  void reconnectIfLost();
  void markLost(const char* failure);

  QString location_;
  QString namePrefix_;
  Dialect dialect_;
  mutable QMutex connectionsMutex_;
  mutable std::map<const QThread*, std::unique_ptr<ThreadConnection>> connections_;
  std::atomic<bool> outage_ = false;
};

}  // namespace orvane::server
