// The key that seals the passwords for other apps, in a file of the data folder: made whole or not
// at all, kept from other users, and checked against the database at every start.
#include "server_app.h"

#include "security/secret_box.h"

#include "support/http_probe.h"
#include "support/test_database.h"
#include "support/throwaway_server_options.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sodium.h>

#include <sys/stat.h>

#include <array>
#include <functional>
#include <memory>
#include <thread>

using namespace orvane;
using namespace orvane::testing;

namespace {

// One data folder and database, started as often as a test likes.
struct KeyedServer {
  // Each instance gets its own temporary data folder and a fresh test database, so the first start
  // has to make the key file and the check itself.
  KeyedServer()
  {
    options.dataFolder = folder.path();
    options.database = freshTestDatabase();
  }
  QString keyFile() const { return folder.filePath(QStringLiteral("app-passwords.key")); }
  // Each call builds a new ServerApp on the same options. The constructor is where the key file is
  // read or made and checked, and it throws std::runtime_error when it refuses.
  std::unique_ptr<server::ServerApp> start() const { return std::make_unique<server::ServerApp>(options); }
  // Why a start was refused; empty when it was not.
  QString refusal() const
  {
    try {
      // The app returned here is destroyed at once, so one refusal check is a whole start and stop
      // and leaves nothing running for the next start.
      start();
    } catch (const std::runtime_error& error) {
      return QString::fromUtf8(error.what());
    }
    return {};
  }
  void writeKey(const QByteArray& key) const
  {
    QFile file(keyFile());
    // Truncate drops the old contents, so the written key is the whole file. ASSERT_TRUE returns
    // only from this void helper, and the calling test goes on after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(key);
  }

  // The folder is declared before options, so it exists when the constructor body points
  // options.dataFolder at it. The folder and the key file in it go when the KeyedServer goes.
  QTemporaryDir folder;
  server::ServerOptions options = throwawayServerOptions();
};

// A random key of XChaCha20-Poly1305's key length (32 bytes in libsodium). It overwrites the key
// file with a key the right size that is not the one in use.
QByteArray randomKey()
{
  QByteArray key(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, Qt::Uninitialized);
  randombytes_buf(key.data(), size_t(key.size()));
  return key;
}

// An app password of a new account, and the ping that signs in with it.
struct Phone {
  // Makes the account, signs in with the account password to get a session token, and uses that
  // token to ask for an app password named Phone. Only that app password is kept.
  explicit Phone(server::ServerApp& app) : http(app.baseUrl())
  {
    app.accounts().createAccount(QStringLiteral("Owner"), email, QStringLiteral("correct horse"));
    const QString token = http.postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), email},
                                                                        {QStringLiteral("password"), QStringLiteral("correct horse")}})
                              .json()
                              .value(QStringLiteral("token"))
                              .toString();
    password = http.postJson(QStringLiteral("/auth/app-passwords"), {{QStringLiteral("name"), QStringLiteral("Phone")}}, token)
                   .json()
                   .value(QStringLiteral("password"))
                   .toString();
  }
  static bool signsIn(server::ServerApp& app, const QString& password)
  {
    // Subsonic-style token sign-in. t is the hex MD5 of the app password followed by the salt, s
    // is that same salt, and u is the email with @ written as %40.
    const QByteArray token = QCryptographicHash::hash((password + QStringLiteral("5a1t")).toUtf8(), QCryptographicHash::Md5).toHex();
    const ProbeReply reply = HttpProbe(app.baseUrl()).get(QStringLiteral("/rest/ping?f=json&u=owner%40example.test&s=5a1t&t=") +
                                                          QString::fromLatin1(token));
    // Any status other than ok counts as not signed in.
    return reply.json()[QStringLiteral("subsonic-response")][QStringLiteral("status")].toString() == QStringLiteral("ok");
  }
  inline static const QString email = QStringLiteral("owner@example.test");
  HttpProbe http;
  QString password;
};

TEST(AppPasswordKey, AStartIsRefusedNamingTheKeyFileWhenItIsOpenToOthersReplacedOrLost)
{
  struct Case {
    const char* name;
    std::function<void(const KeyedServer&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"readable by the group and others",
       [](const KeyedServer& server) {
         // Owner read and write plus group and other read is mode 0644. Owner read and write plus
         // group write in the next case is 0620. These are the numbers the refusals must quote.
         QFile::setPermissions(server.keyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
       },
       "is open to other users (mode 0644)"},
      {"writable by the group",
       [](const KeyedServer& server) { QFile::setPermissions(server.keyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup); },
       "is open to other users (mode 0620)"},
      {"replaced by another key", [](const KeyedServer& server) { server.writeKey(randomKey()); }, "is not the one"},
      {"lost", [](const KeyedServer& server) { QFile::remove(server.keyFile()); }, "is not the one"},
      {"a symbolic link to the key",
       [](const KeyedServer& server) {
         // The file is moved and a link to it is left at the old path. Reading through the link
         // would give the right key, so only the link itself can cause the refusal.
         const QString moved = server.folder.filePath(QStringLiteral("elsewhere.key"));
         QFile::rename(server.keyFile(), moved);
         QFile::link(moved, server.keyFile());
       },
       "is a symbolic link"},
      {"a folder",
       [](const KeyedServer& server) {
         QFile::remove(server.keyFile());
         // Makes a directory at the key file's path, so something of that name exists but it is no
         // file.
         QDir().mkdir(server.keyFile());
       },
       "is not a regular file"},
      // Opening a pipe for reading would wait for a writer, and the start with it.
      {"a named pipe",
       [](const KeyedServer& server) {
         QFile::remove(server.keyFile());
         ::mkfifo(QFile::encodeName(server.keyFile()).constData(), 0600);
       },
       "is not a regular file"},
  };
  // Every case gets its own KeyedServer, so the damage from one case never reaches the next.
  for (const Case& c : cases) {
    const KeyedServer server;
    // The first start must succeed, because it makes the key and the check that the later start is
    // compared with.
    ASSERT_TRUE(server.refusal().isEmpty()) << c.name;
    c.change(server);
    const QString refusal = server.refusal();
    // Both the full key file path and the case's reason must appear in the message.
    EXPECT_TRUE(refusal.contains(server.keyFile())) << c.name << ": " << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QLatin1StringView(c.reason))) << c.name << ": " << refusal.toStdString();
  }
}

TEST(AppPasswordKey, ADatabaseWithoutACheckGetsOneFromTheKeyItsPasswordsOpenWith)
{
  const KeyedServer server;
  QString password;
  {
    const auto app = server.start();
    ASSERT_NE(app->listen(), 0);
    // The app password outlives this app so the next starts can sign in with it.
    password = Phone(*app).password;
    ASSERT_TRUE(Phone::signsIn(*app, password));
    // As a database kept before the check was.
    app->context().db.run(QStringLiteral("DELETE FROM server_settings"));
  }
  {
    const auto app = server.start();
    ASSERT_NE(app->listen(), 0);
    EXPECT_TRUE(Phone::signsIn(*app, password));
    // The second start found no check row and wrote one, so exactly one row is expected.
    EXPECT_EQ(app->context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM server_settings")).toInt(), 1) << "written at this start";
    // Emptied again, so the next starts have no check and must judge the key by the stored
    // passwords alone.
    app->context().db.run(QStringLiteral("DELETE FROM server_settings"));
  }
  // Saves the real key before it is overwritten. If the file cannot be read, the empty result is
  // written back later and the final start fails.
  const QByteArray original = [&] {
    QFile file(server.keyFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  server.writeKey(randomKey());
  // Even with no check row, a wrong key is refused.
  EXPECT_TRUE(server.refusal().contains(QLatin1StringView("is not the one"))) << "the stored passwords do not open with another key";
  server.writeKey(original);
  const auto app = server.start();
  ASSERT_NE(app->listen(), 0);
  EXPECT_TRUE(Phone::signsIn(*app, password)) << "the original key file put back";
}

// Servers starting together on a new data folder each read the whole key, and the same one.
TEST(AppPasswordKey, ServersStartingTogetherAllReadTheOneKeyMade)
{
  // One folder serves all rounds. Each round uses a new file name, so each round starts with no
  // key file.
  const QTemporaryDir folder;
  for (int round = 0; round < 20; ++round) {
    const QString path = folder.filePath(QStringLiteral("key-%1").arg(round));
    std::array<QString, 4> checks;
    std::array<QString, 4> failures;
    {
      // The jthreads join when this block ends, so checks and failures are read only after all
      // four calls have returned.
      std::array<std::jthread, 4> servers;
      for (size_t i = 0; i < servers.size(); ++i) {
        // i is captured by value because the loop variable changes. The arrays and path are shared
        // by reference, and each thread writes only its own slot.
        servers[i] = std::jthread([&, i] {
          try {
            checks[i] = server::crypto::SecretBox::fromKeyFile(path).keyCheck();
          } catch (const std::runtime_error& error) {
            failures[i] = QString::fromUtf8(error.what());
          }
        });
      }
    }
    for (size_t i = 0; i < checks.size(); ++i) {
      EXPECT_TRUE(failures[i].isEmpty()) << "round " << round << ": " << failures[i].toStdString();
      EXPECT_EQ(checks[i], checks[0]) << "round " << round;
    }
    // Masking out the owner's and current user's read and write bits must leave nothing, so no
    // group or other bit is set on the file that was made.
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
  }
  // Twenty rounds made twenty key files. Any extra regular file would be a leftover from making
  // one.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 20) << "no half-made file is left behind";
}

}  // namespace
