// Statements of two connections (request handlers on different worker threads) that meet: a write
// waits for the other connection's writer instead of failing with "database is locked", also
// while the writing thread still holds rows it read earlier.
#include "storage/database.h"

#include "support/test_database.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Another thread's connection that holds the write lock for a moment, as a slow handler does.
class BusyWriter {
public:
  explicit BusyWriter(server::Database& database)
  {
    thread_.reset(QThread::create([&database, this] {
      database.transaction([&] {
        database.run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {qint64(-1)});
        holding_ = true;
        QThread::msleep(150);
      });
    }));
    thread_->start();
    while (!holding_)
      QThread::yieldCurrentThread();
  }
  ~BusyWriter() { thread_->wait(); }

private:
  std::atomic_bool holding_ = false;
  std::unique_ptr<QThread> thread_;
};

struct DatabaseWriters : ::testing::Test {
  QTemporaryDir folder;
  const QString location = [this] {
    const QString cluster = freshTestDatabase();
    return cluster.isEmpty() ? folder.filePath(QStringLiteral("writers.sqlite")) : cluster;
  }();
  server::Database database{location};
};

TEST_F(DatabaseWriters, ATransactionWaitsForAnotherConnectionsWriter)
{
  const BusyWriter other(database);
  EXPECT_NO_THROW(database.transaction([&] {
    database.run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {qint64(-2)});
  }));
}

TEST_F(DatabaseWriters, AWriteWaitsWhileRowsReadBeforeAreStillHeld)
{
  QSqlQuery rows = database.run(QStringLiteral("SELECT version FROM schema_version WHERE version > ?"), {qint64(0)});
  ASSERT_TRUE(rows.next());
  {
    const BusyWriter other(database);
  }
  EXPECT_NO_THROW(database.run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {qint64(-3)}));
  EXPECT_TRUE(rows.isValid()) << "the rows read stay readable";
}

}  // namespace
