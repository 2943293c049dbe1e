/*
 * Tests server options that each need a server of their own. Every test builds a Server from its
 * own options, with its own temporary folder and new database, then drives it through HTTP probes,
 * raw sockets or direct database queries and checks statuses, detail messages and stored rows.
 * Most start from throwawayServerOptions; the hashing tests start from default options to get the
 * real hashing cost. The last group writes settings files and checks the argument list
 * argumentsFromConfig makes from them, or the error it throws.
 */
#include "demo/demo_seeder.h"
#include "config_file.h"
#include "server_app.h"

#include "support/event_loop.h"
#include "support/fake_mailbox.h"
#include "support/http_probe.h"
#include "support/qt_printers.h"
#include "support/server_log.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include "support/test_database.h"
#include "support/throwaway_server_options.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// A server of its own per test, without demo data unless asked, for settings that differ.
struct Server {
  // folder is a member declared before app, so it is ready when its path is read here and is
  // destroyed only after app and http.
  explicit Server(server::ServerOptions options)
  {
    options.dataFolder = folder.path();
    options.database = freshTestDatabase();
    app = std::make_unique<server::ServerApp>(options);
    // EXPECT rather than ASSERT because a constructor cannot return early; a failed listen still
    // lets the test run on.
    EXPECT_NE(app->listen(), 0);
    http = std::make_unique<HttpProbe>(app->baseUrl());
  }

  // The sign-up reply is not checked; the same object, name included, is posted to login, and an
  // empty token comes back if either step failed.
  QString signUpAndIn(const QString& email)
  {
    const QJsonObject account{{QStringLiteral("name"), QStringLiteral("Tester")},
                              {QStringLiteral("email"), email},
                              {QStringLiteral("password"), QStringLiteral("long enough")}};
    http->postJson(QStringLiteral("/auth/signup"), account);
    return http->postJson(QStringLiteral("/auth/login"), account).json().value(QStringLiteral("token")).toString();
  }

  QTemporaryDir folder;
  std::unique_ptr<server::ServerApp> app;
  std::unique_ptr<HttpProbe> http;
};

TEST(ServerSettings, ShareLinksUseThePublicAddressWhateverTheHostHeaderSays)
{
  server::ServerOptions options = throwawayServerOptions();
  options.demo = true;
  options.publicUrl = QStringLiteral("https://music.example.test");
  Server server(options);
  const QString token = server.signUpAndIn(QStringLiteral("sharer@example.test"));
  // With demo data on, the new account's list shows demo songs, and the first one is taken.
  const QString songId = server.http->get(QStringLiteral("/song/list"), token)
                             .json().value(QStringLiteral("items")).toArray().first().toObject()
                             .value(QStringLiteral("id")).toString();
  // Only owners share; the demo owner signs in for that.
  const QString owner = server.http->postJson(QStringLiteral("/auth/login"),
                                              {{QStringLiteral("email"), server::demoEmail},
                                               {QStringLiteral("password"), QStringLiteral("demo-password")}})
                            .json().value(QStringLiteral("token")).toString();
  // The Host header names a different host; the returned link must still start with the configured
  // public address.
  const ProbeReply shared = server.http->send("POST", QStringLiteral("/song/%1/share").arg(songId), {}, owner,
                                              {{"Host", "attacker.example"}});
  ASSERT_EQ(shared.status, 200) << shared.body.toStdString();
  EXPECT_TRUE(shared.json().value(QStringLiteral("url")).toString().startsWith(QStringLiteral("https://music.example.test/s/")))
      << shared.body.toStdString();
}

TEST(ServerSettings, ResetCodesGoToTheMailProgramAndNeverToTheLog)
{
  FakeMailbox mailbox;
  ServerLog log;
  server::ServerOptions options = throwawayServerOptions();
  // The server hands outgoing mail to the mailbox's program, which the test then reads.
  options.sendmailProgram = mailbox.program();
  Server server(options);
  server.signUpAndIn(QStringLiteral("forgetful@example.test"));
  EXPECT_EQ(server.http->postJson(QStringLiteral("/auth/forgot-password"),
                                  {{QStringLiteral("email"), QStringLiteral("forgetful@example.test")}}).status, 202);
  const QString code = mailbox.waitForResetCode(QStringLiteral("forgetful@example.test"));
  ASSERT_EQ(code.size(), 12);
  const QString message = mailbox.messages().constLast();
  EXPECT_TRUE(message.startsWith(QStringLiteral("From: Orvane Music <no-reply@127.0.0.1>\r\n"))) << qPrintable(message);
  EXPECT_TRUE(message.contains(QStringLiteral("Subject: Your Orvane Music password reset code\r\n")));
  // Looks for the exact code in what the server logged.
  EXPECT_FALSE(ServerLog::contains(code)) << "the code never reaches the log";
}

TEST(ServerSettings, WithoutAMailProgramTheLogSaysSoWithoutTheCode)
{
  ServerLog log;
  Server server(throwawayServerOptions());
  server.signUpAndIn(QStringLiteral("nomail@example.test"));
  server.http->postJson(QStringLiteral("/auth/forgot-password"), {{QStringLiteral("email"), QStringLiteral("nomail@example.test")}});
  // No sendmailProgram is set, so delivery fails and the server logs that.
  EXPECT_TRUE(ServerLog::contains(QStringLiteral("could not be sent")));
  EXPECT_TRUE(ServerLog::resetCodeFor(QStringLiteral("nomail@example.test")).isEmpty());
  const QVariant stored = server.app->context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM reset_codes"));
  // The database is new and one reset was asked for, so exactly one stored code is expected.
  EXPECT_EQ(stored.toInt(), 1) << "the code exists; only its delivery failed";
}

TEST(ServerSettings, PasswordsAreHashedAtTheInteractiveCostUnlessToldOtherwise)
{
  // Every other test server hashes at the lightest cost; a real one must not.
  Server server(server::ServerOptions{});
  // ServerOptions{} instead of throwawayServerOptions, so the server uses its default hashing
  // cost.
  server.signUpAndIn(QStringLiteral("careful@example.test"));
  const QString hash = server.app->context().db.scalar(QStringLiteral("SELECT password_hash FROM users")).toString();
  // The prefix holds the algorithm and its cost settings, so any other cost fails here.
  EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$"))) << qPrintable(hash);
}

TEST(ServerSettings, ClosedRegistrationRefusesSignUpsWithAReasonTheAppShows)
{
  server::ServerOptions options = throwawayServerOptions();
  options.accounts.registrationOpen = false;
  Server server(options);
  const ProbeReply refused = server.http->postJson(QStringLiteral("/auth/signup"),
                                                   {{QStringLiteral("name"), QStringLiteral("Stranger")},
                                                    {QStringLiteral("email"), QStringLiteral("stranger@example.test")},
                                                    {QStringLiteral("password"), QStringLiteral("long enough")}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.detail(), QStringLiteral("This server does not take new sign-ups. Ask its owner for an account."));
}

TEST(ServerSettings, SignUpsAreRationedPerSource)
{
  server::ServerOptions options = throwawayServerOptions();
  // Uses the default per-hour limit; the loop below shows it lets five sign-ups through from one
  // source and refuses the sixth with 429.
  options.accounts.signUpsPerSourceHour = server::AccountLimits{}.signUpsPerSourceHour;
  Server server(options);
  const auto signUp = [&](const char* source, int number) {
    const HttpProbe probe(server.app->baseUrl(), QHostAddress(QString::fromLatin1(source)));
    const QJsonObject body{{QStringLiteral("name"), QStringLiteral("Member")},
                           {QStringLiteral("email"), QStringLiteral("member%1@example.test").arg(number)},
                           {QStringLiteral("password"), QStringLiteral("long enough")}};
    return probe.send("POST", QStringLiteral("/auth/signup"), QJsonDocument(body).toJson());
  };
  for (int number = 0; number < 5; ++number)
    EXPECT_EQ(signUp("127.0.0.2", number).status, 201) << number;
  const ProbeReply refused = signUp("127.0.0.2", 5);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.detail(), QStringLiteral("Too many sign-ups from this address. Try again in an hour."));
  // Number 6 keeps the email unique; a new source is not yet rationed.
  EXPECT_EQ(signUp("127.0.0.3", 6).status, 201);
}

// Sign-ins sent at once from many clients: the hashing pool takes a few per thread and answers
// the rest at once, instead of queueing minutes of work.
TEST(ServerSettings, AFullHashingQueueAnswersBusyAtOnce)
{
  server::ServerOptions options;  // the real hashing cost, so the pool is still busy when the rest arrive
  // All 24 requests come through one probe, so the high burst keeps the per-source attempt limit
  // from answering them; only the pool's busy answer or a refused sign-in remain.
  options.accounts.attemptBurstPerSource = 1'000;
  Server server(options);
  // An unknown email, so a sign-in that gets hashed is answered 401.
  const QByteArray body = R"({"email":"nobody@example.test","password":"any guess"})";
  int busy = 0;
  int answered = 0;
  for (const ProbeReply& reply : server.http->sendAtOnce(24, "POST", QStringLiteral("/auth/login"), body)) {
    // The bool adds 0 or 1.
    busy += reply.status == 503 && reply.detail() == QStringLiteral("The server is busy. Try again in a moment.");
    answered += reply.status == 401;
  }
  EXPECT_GT(busy, 0);
  EXPECT_GT(answered, 0);
  EXPECT_EQ(busy + answered, 24) << "every client got one of the two answers";
}

// A connection that has been answered once and is kept alive, from the given loopback address;
// one that the server refused at accept is closed without an answer.
std::unique_ptr<QTcpSocket> keptConnection(const server::ServerApp& app, const char* source)
{
  auto socket = std::make_unique<QTcpSocket>();
  // Binding the local address makes the server count this connection against that source.
  socket->bind(QHostAddress(QString::fromLatin1(source)));
  socket->connectToHost(QHostAddress::LocalHost, QUrl(app.baseUrl()).port());
  // A link that does not exist; its ending text marks the answer as complete, and HTTP/1.1 keeps
  // the connection open afterwards.
  socket->write("GET /s/none HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QByteArray answer;
  // Stops on the full answer or on a close, so a refused connection returns unconnected instead of
  // waiting.
  runUntil([&] {
    answer += socket->readAll();
    return answer.contains("This link has ended.") || socket->state() == QAbstractSocket::UnconnectedState;
  });
  return socket;
}

// Connected means the server answered and kept the connection; one refused at accept is
// unconnected by the time keptConnection returns.
bool answered(const std::unique_ptr<QTcpSocket>& socket) { return socket->state() == QAbstractSocket::ConnectedState; }

TEST(ServerSettings, ConnectionsAreCappedPerSourceAndInAll)
{
  server::ServerOptions options = throwawayServerOptions();
  // As the checks below show: three per source and five in all.
  options.connections = {3, 5};
  Server server(options);
  std::vector<std::unique_ptr<QTcpSocket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(keptConnection(*server.app, "127.0.0.2"));
    ASSERT_TRUE(answered(held.back())) << i;
  }
  // This fourth socket is a temporary, destroyed at the end of the statement, so it holds no slot
  // afterwards.
  EXPECT_FALSE(answered(keptConnection(*server.app, "127.0.0.2"))) << "a fourth from the same source is closed at once";
  held.push_back(keptConnection(*server.app, "127.0.0.3"));
  held.push_back(keptConnection(*server.app, "127.0.0.4"));
  EXPECT_TRUE(answered(held.back()));
  EXPECT_FALSE(answered(keptConnection(*server.app, "127.0.0.5"))) << "the server is full";

  held.front()->disconnectFromHost();
  // Only the client's side is known closed here.
  ASSERT_TRUE(runUntil([&] { return held.front()->state() == QAbstractSocket::UnconnectedState; }));
  // The server notices the close on its side before the slot is free again.
  EXPECT_TRUE(runUntil([&] { return answered(keptConnection(*server.app, "127.0.0.2")); }));
}

TEST(ServerSettings, AStorageQuotaCountsSongsAndOpenUploads)
{
  server::ServerOptions options = throwawayServerOptions();
  options.demo = true;
  // 1 MB, 1,048,576 bytes.
  options.uploads.quotaBytes = 1024 * 1024;
  Server server(options);
  const QString demo = server.http->postJson(QStringLiteral("/auth/login"),
                                             {{QStringLiteral("email"), server::demoEmail},
                                              {QStringLiteral("password"), QStringLiteral("demo-password")}})
                           .json().value(QStringLiteral("token")).toString();
  const QString newcomer = server.signUpAndIn(QStringLiteral("newcomer@example.test"));
  const auto open = [&](qint64 size, const QString& token) {
    return server.http->postJson(QStringLiteral("/song/uploads"),
                                 {{QStringLiteral("filename"), QStringLiteral("song.ogg")}, {QStringLiteral("size"), size}}, token);
  };
  // Going by the message below, some 900 KB of demo songs plus 200 KB is about 1,100 KB, over
  // 1,024 KB.
  const ProbeReply full = open(200 * 1024, demo);
  EXPECT_EQ(full.status, 413) << "the eight demo songs take some 900 KB";
  EXPECT_EQ(full.detail(), QStringLiteral("Your storage is full (at most 1 MB). Delete songs to make room."));
  // The newcomer has no songs, so 600 KB fits; a second 600 KB would bring 1,200 KB, over the
  // quota, though the first upload holds no bytes yet.
  EXPECT_EQ(open(600 * 1024, newcomer).status, 201);
  EXPECT_EQ(open(600 * 1024, newcomer).status, 413) << "an open upload holds its room";
}

TEST(ServerSettings, ManyDemoSongsShareTheirFilesAndDeletingOneKeepsTheOthersPlaying)
{
  server::ServerOptions options = throwawayServerOptions();
  options.demo = true;
  options.demoExtraSongs = 30;
  Server server(options);
  const QString owner = server.http->postJson(QStringLiteral("/auth/login"),
                                              {{QStringLiteral("email"), server::demoEmail},
                                               {QStringLiteral("password"), QStringLiteral("demo-password")}})
                            .json().value(QStringLiteral("token")).toString();
  // %20 is the space in the search text; the limit of 5 is enough to get one match.
  const QJsonArray found = server.http->get(QStringLiteral("/song/list?q=Demo%20Song%208&limit=5"), owner)
                               .json().value(QStringLiteral("items")).toArray();
  ASSERT_FALSE(found.isEmpty());
  const QJsonObject extra = found.first().toObject();
  const QString audio = extra.value(QStringLiteral("song_url")).toString();
  EXPECT_EQ(server.http->send("DELETE", QStringLiteral("/song/") + extra.value(QStringLiteral("id")).toString(), {}, owner).status, 204);
  // The audio URL is fetched with no token after the song is gone.
  EXPECT_EQ(server.http->get(audio).status, 200) << "the file still belongs to the songs that share it";
  const int total = server.app->context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM songs")).toInt();
  // Eight demo songs plus thirty extra, less the one deleted: 37.
  EXPECT_EQ(total, 8 + 30 - 1);
}

}  // namespace

namespace {

QString settingsFile(QTemporaryDir& folder, const QByteArray& text)
{
  // Opening WriteOnly empties the file, so each call replaces what the last one wrote at the same
  // path.
  QFile file(folder.filePath(QStringLiteral("orvane-server.conf")));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return file.fileName();
}

TEST(ServerSettingsFile, GivesItsLinesAsOptionsAndNamesABadLine)
{
  QTemporaryDir folder;
  // Comment and blank lines are skipped, spaces around names and values are trimmed, and each name
  // becomes --name followed by its value, in file order.
  const QString good = settingsFile(folder, "# Listen on every address\nhost = 0.0.0.0\n\n  port=8080  \n"
                                            "public-url = https://music.example.org/\n");
  EXPECT_EQ(server::argumentsFromConfig(good),
            (QStringList{QStringLiteral("--host"), QStringLiteral("0.0.0.0"), QStringLiteral("--port"), QStringLiteral("8080"),
                         QStringLiteral("--public-url"), QStringLiteral("https://music.example.org/")}));
  for (const QByteArray& bad : {QByteArray("port 8080\n"), QByteArray("demo\n"), QByteArray("port =\n"),
                                QByteArray("config = /etc/other.conf\n"), QByteArray("--port = 1\n")}) {
    const QString path = settingsFile(folder, "data = /var/lib/orvane-server\n" + bad);
    try {
      server::argumentsFromConfig(path);
      // Reached only when no exception was thrown.
      ADD_FAILURE() << bad.toStdString();
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Line 2 of %1 is not \"name = value\"").arg(path));
    }
  }
  // A file that does not exist also throws std::runtime_error.
  EXPECT_THROW(server::argumentsFromConfig(folder.filePath(QStringLiteral("missing.conf"))), std::runtime_error);
}

}  // namespace
