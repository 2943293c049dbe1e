/*
 * Starts a real server with fault rules of the form "[METHOD ]path-pattern:effect" and checks two
 * things. A forced status, a dropped connection and a delay each touch only the routes they match.
 * A rule the server cannot read makes building the server throw std::invalid_argument, and the
 * message contains "Bad fault rule".
 */
#include "server_app.h"

#include "support/http_probe.h"
#include "support/qt_printers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/test_database.h"
#include "support/throwaway_server_options.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Each test gets its own temporary data folder and a fresh database, so the servers built here
// share no state.
struct Faults : ::testing::Test {
  QTemporaryDir folder;

  // Builds and starts a server with the given rules. A listen() result of 0 is only recorded as a
  // failure; the app is still returned. Malformed rules throw out of this call.
  std::unique_ptr<server::ServerApp> serverWith(const QStringList& rules)
  {
    server::ServerOptions options = throwawayServerOptions();
    options.dataFolder = folder.path();
    options.database = freshTestDatabase();
    options.faultRules = rules;
    auto app = std::make_unique<server::ServerApp>(options);
    EXPECT_NE(app->listen(), 0);
    return app;
  }
};

TEST_F(Faults, ForcedStatusDroppedConnectionAndDelayApplyToTheirRoutesOnly)
{
  auto app = serverWith({QStringLiteral("GET /song/.*:status=503"), QStringLiteral("/auth:drop"),
                         QStringLiteral("POST /auth/login:delay=150")});
  const HttpProbe http(app->baseUrl());
  const ProbeReply forced = http.get(QStringLiteral("/song/list"));
  EXPECT_EQ(forced.status, 503);
  EXPECT_EQ(forced.detail(), QStringLiteral("Injected fault"));
  EXPECT_EQ(http.get(QStringLiteral("/auth")).status, 0) << "the connection closes without a reply";

  QElapsedTimer timer;
  timer.start();
  // The "/auth" drop rule does not catch /auth/login, so a pattern has to match the whole path.
  // Only the POST delay rule applies here.
  const ProbeReply delayed = http.postJson(QStringLiteral("/auth/login"), {});
  EXPECT_GE(timer.elapsed(), 150);
  EXPECT_EQ(delayed.status, 422) << "the real answer, only later";
  EXPECT_EQ(http.get(QStringLiteral("/playlists")).status, 401) << "other routes are untouched";
}

TEST_F(Faults, MalformedRulesAreRefusedWithTheReason)
{
  // Each rule goes wrong in its own way: no effect after a colon, an unknown effect, a status
  // below 100, and a path pattern that is not a valid regular expression.
  for (const QString& rule : {QStringLiteral("no-effect"), QStringLiteral("/x:explode"), QStringLiteral("/x:status=99"),
                              QStringLiteral("([:drop")}) {
    try {
      serverWith({rule});
      ADD_FAILURE() << "accepted " << rule.toStdString();
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find("Bad fault rule"), std::string::npos);
    }
  }
}

}  // namespace
