// The login's file on a desktop without a keyring service: readable by its user alone, kept
// across starts, gone when the login is.
#include "core/platform/desktop/file_key_store.h"

#include "support/pending.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(FileKeyStore, KeepsTheLoginForItsUserAloneAcrossStarts)
{
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("app/login.json"));
  {
    FileKeyStore store(path);
    EXPECT_EQ(finished(store.read(QStringLiteral("x-auth-token"))), std::nullopt);
    finished(store.write(QStringLiteral("x-auth-token"), QStringLiteral("tk-1")));
    finished(store.write(QStringLiteral("x-auth-token@other"), QStringLiteral("tk-2")));
  }
  EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

  FileKeyStore restarted(path);
  EXPECT_EQ(finished(restarted.read(QStringLiteral("x-auth-token"))), QStringLiteral("tk-1"));
  finished(restarted.remove(QStringLiteral("x-auth-token")));
  EXPECT_EQ(finished(restarted.read(QStringLiteral("x-auth-token@other"))), QStringLiteral("tk-2"));
  finished(restarted.remove(QStringLiteral("x-auth-token@other")));
  EXPECT_FALSE(QFile::exists(path)) << "no file stays behind once the last login is gone";
}

TEST(FileKeyStore, ADamagedFileIsAnErrorNotAnEmptyLogin)
{
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("login.json"));
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("{\"x-auth-token\": \"tk");
  damaged.close();
  FileKeyStore store(path);
  EXPECT_THROW(finished(store.read(QStringLiteral("x-auth-token"))), std::runtime_error);
  EXPECT_THROW(finished(store.write(QStringLiteral("x-auth-token"), QStringLiteral("tk"))), std::runtime_error)
      << "a write must not replace what it could not read";
}

}  // namespace
