// The login's file on a desktop without a keyring service: readable by its user alone, kept
// across starts, gone when the login is.
#include "core/platform/desktop/file_key_store.h"
#include "features/auth/repositories/auth_local_repository.h"

#include "support/fakes/diagnostics_capture.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_secure_key_store.h"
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
  // The "app" folder does not exist yet; the permission check below needs the first write to have
  // created the file inside it.
  const QString path = QDir(folder.path()).filePath(QStringLiteral("app/login.json"));
  {
    FileKeyStore store(path);
    EXPECT_EQ(finished(store.read(QStringLiteral("x-auth-token"))), std::nullopt);
    finished(store.write(QStringLiteral("x-auth-token"), QStringLiteral("tk-1")));
    // Both keys are kept in the same file.
    finished(store.write(QStringLiteral("x-auth-token@other"), QStringLiteral("tk-2")));
  }
  // Only the owner may read and write the file; ReadUser and WriteUser repeat the owner bits for
  // the current user.
  EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

  FileKeyStore restarted(path);
  EXPECT_EQ(finished(restarted.read(QStringLiteral("x-auth-token"))), QStringLiteral("tk-1"));
  // Removing one key leaves the other readable. Removing the last key deletes the file.
  finished(restarted.remove(QStringLiteral("x-auth-token")));
  EXPECT_EQ(finished(restarted.read(QStringLiteral("x-auth-token@other"))), QStringLiteral("tk-2"));
  finished(restarted.remove(QStringLiteral("x-auth-token@other")));
  EXPECT_FALSE(QFile::exists(path)) << "no file stays behind once the last login is gone";
}

TEST(FileKeyStore, ADamagedFileIsSetAsideSoTheNextLoginIsKeptAgain)
{
  DiagnosticsCapture log;
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("login.json"));
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // A JSON object cut off mid-value, which cannot be parsed.
  damaged.write("{\"x-auth-token\": \"tk");
  damaged.close();
  FileKeyStore store(path);
  EXPECT_EQ(finished(store.read(QStringLiteral("x-auth-token"))), std::nullopt);
  // The unreadable file is renamed with a ".damaged" suffix, and exactly one diagnostic line is
  // logged.
  EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged")));
  EXPECT_EQ(log.lines.size(), 1) << log.lines.join(u'\n').toStdString();
  finished(store.write(QStringLiteral("x-auth-token"), QStringLiteral("tk-new")));
  // A fresh store reads the new value, so the write created a new file at the original path.
  EXPECT_EQ(finished(FileKeyStore(path).read(QStringLiteral("x-auth-token"))), QStringLiteral("tk-new"));
}

}  // namespace

namespace {

TEST(FileKeyStore, WithoutAKeyringTheLoginOutlivesARestartAndGoesWhenAKeyringIsBack)
{
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("login.json"));
  FakePreferences preferences;
  FakeSecureKeyStore keyring;
  keyring.reachable = false;
  {
    // A store is returned only while the keyring cannot be reached. It then serves as
    // AuthLocalRepository's secure store, so the token is written to the file.
    auto file = FileKeyStore::unlessKeyringReachable(keyring, path);
    ASSERT_NE(file, nullptr);
    auto session = finished(AuthLocalRepository::load(preferences, *file));
    finished(session->setToken(QStringLiteral("tk")));
  }
  auto restarted = FileKeyStore::unlessKeyringReachable(keyring, path);
  EXPECT_EQ(finished(AuthLocalRepository::load(preferences, *restarted))->token(), QStringLiteral("tk")) << "still signed in";
  // Masks out the owner and user read/write bits; any group, other or execute bit left over fails
  // the check.
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::Permissions());

  keyring.reachable = true;
  // Once the keyring is reachable, no file store is returned and the leftover login file is
  // deleted.
  EXPECT_EQ(FileKeyStore::unlessKeyringReachable(keyring, path), nullptr);
  EXPECT_FALSE(QFile::exists(path)) << "a login in a file must not outlive its sign-out in the keyring";
}

}  // namespace
