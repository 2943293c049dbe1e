// A database made by an earlier server takes the later schema steps when it is opened, also when
// something a step changes is missing (an operator dropped an index): the server still starts.
#include "storage/database.h"

#include "support/test_database.h"

#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(DatabaseMigrations, TheSearchIndexStepRunsOnADatabaseThatLacksOneOfItsIndexes)
{
  QTemporaryDir folder;
  const QString cluster = freshTestDatabase();
  const QString location = cluster.isEmpty() ? folder.filePath(QStringLiteral("earlier.sqlite")) : cluster;
  qint64 latest = 0;
  bool postgres = false;
  {
    server::Database earlier(location);
    latest = earlier.scalar(QStringLiteral("SELECT MAX(version) FROM schema_version")).toLongLong();
    postgres = earlier.dialect() == server::Database::Dialect::postgresql;
    // As the server before the step left it: the step not taken, and here one index gone too.
    earlier.run(QStringLiteral("DELETE FROM schema_version WHERE version >= 6"));
    if (postgres)
      earlier.run(QStringLiteral("DROP INDEX songs_artist_trigrams"));
  }

  std::unique_ptr<server::Database> reopened;
  ASSERT_NO_THROW(reopened = std::make_unique<server::Database>(location));
  EXPECT_EQ(reopened->scalar(QStringLiteral("SELECT MAX(version) FROM schema_version")).toLongLong(), latest);
  if (postgres) {
    EXPECT_EQ(reopened->scalar(QStringLiteral("SELECT reloptions::text FROM pg_class WHERE relname = 'songs_name_trigrams'")),
              QStringLiteral("{fastupdate=off}"));
  }
}

}  // namespace
