/*
 * Runs one server per test suite for ServerSuite and gives its tests helpers to make accounts,
 * sign in and add songs. SetUpTestSuite turns demo data on and calls startServer, which gives the
 * server a new temporary folder and database, swaps its clock for one shifted by the shared
 * offset, and points the HTTP probe at its address. TearDownTestSuite releases the probe, server
 * and folder and sets the offset back to zero, so the next suite starts at real time.
 */
#include "server_fixture.h"

#include "demo/demo_seeder.h"
#include "songs/song_store.h"
#include "support/test_database.h"
#include "support/throwaway_server_options.h"

namespace orvane::testing {

void ServerSuite::SetUpTestSuite()
{
  server::ServerOptions options = throwawayServerOptions();
  options.demo = true;
  startServer(options);
}

void ServerSuite::startServer(server::ServerOptions options)
{
  folder_ = std::make_unique<QTemporaryDir>();
  options.dataFolder = folder_->path();
  options.database = freshTestDatabase();
  app_ = std::make_unique<server::ServerApp>(options);
  // The lambda reads the static offset on every call, so advanceServerClock takes effect at once
  // without restarting the server.
  app_->context().now = [] { return QDateTime::currentDateTimeUtc().addSecs(clockOffsetSeconds_); };
  // The assertion returns from startServer on failure, leaving probe_ unset and http() unusable.
  ASSERT_NE(app_->listen(), 0);
  probe_ = std::make_unique<HttpProbe>(app_->baseUrl());
}

void ServerSuite::TearDownTestSuite()
{
  // Reverse order of creation: the probe before the server it talks to, the server before the
  // folder holding its data.
  probe_.reset();
  app_.reset();
  folder_.reset();
  clockOffsetSeconds_ = 0;
}

ServerSuite::Account ServerSuite::newAccount(const QString& password)
{
  Account account;
  account.email = QStringLiteral("listener%1@example.test").arg(++accounts_);
  account.password = password;
  const ProbeReply created = http().postJson(QStringLiteral("/auth/signup"),
                                             {{QStringLiteral("name"), QStringLiteral("Listener")},
                                              {QStringLiteral("email"), account.email},
                                              {QStringLiteral("password"), password}});
  EXPECT_EQ(created.status, 201) << created.body.toStdString();
  account.id = created.json().value(QStringLiteral("id")).toString();
  // Taken before any second step is enabled; an account that already needs one would get an empty
  // token, since that reply has no token field.
  account.token = signIn(account.email, password);
  return account;
}

QString ServerSuite::signIn(const QString& email, const QString& password)
{
  const ProbeReply reply = http().postJson(QStringLiteral("/auth/login"),
                                           {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
  return reply.json().value(QStringLiteral("token")).toString();
}

QString ServerSuite::songOf(const Account& account, const QString& name)
{
  server::NewSong song;
  song.ownerId = account.id;
  song.name = name;
  song.artist = QStringLiteral("Tester");
  song.hexCode = QStringLiteral("abcdef");
  song.audio = "OggS";
  song.audioExtension = QStringLiteral("ogg");
  song.cover = "PNG";
  song.coverExtension = QStringLiteral("png");
  // Goes straight to the song store rather than through the upload routes, and returns what create
  // returns.
  return app().songs().create(song);
}

QString ServerSuite::demoToken() { return signIn(server::demoEmail, QStringLiteral("demo-password")); }

}  // namespace orvane::testing
