// The server on a PostgreSQL cluster that stops under it and starts again: nothing ends the
// process, requests are refused with 503 meanwhile, and the same session and the device channel
// work again afterwards without a restart.
#include "server_fixture.h"

#include "support/channel_client.h"
#include "support/server_log.h"

#include <QProcess>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Counted in the server log before and during the outage to show that the outage is logged once.
const QString outageLine = QStringLiteral("The database cannot be reached");

// The test's cluster, stopped while this lives (and started again however the test ends).
class StoppedCluster {
public:
  // Stops the cluster through the control script; isStopped reports whether that worked.
  StoppedCluster() { stopped_ = control(QStringLiteral("stop")); }
  // Starts the cluster again even when an ASSERT ends the test early inside the scope.
  ~StoppedCluster() { start(); }
  bool isStopped() const { return stopped_; }
  // Runs the start action only while stopped_ is set, and stays stopped if the script fails.
  // Returns whether the cluster is up.
  bool start()
  {
    if (stopped_)
      stopped_ = !control(QStringLiteral("start"));
    return !stopped_;
  }

private:
  static bool control(const QString& action)
  {
    // ORVANE_TEST_POSTGRES_CONTROL names the control script, which gets the action as its one
    // argument. Only exit code 0 counts as done.
    return QProcess::execute(qEnvironmentVariable("ORVANE_TEST_POSTGRES_CONTROL"), {action}) == 0;
  }
  bool stopped_ = false;
};

class DatabaseOutage : public ServerSuite {
public:
  // One server, with default options, is shared by every test in the suite.
  static void SetUpTestSuite() { startServer({}); }

protected:
  void SetUp() override
  {
    // Without the control script the cluster cannot be stopped, so the test is skipped.
    if (qEnvironmentVariableIsEmpty("ORVANE_TEST_POSTGRES_CONTROL"))
      GTEST_SKIP() << "Needs the throwaway PostgreSQL cluster of with_postgres.sh";
  }

  std::unique_ptr<ChannelClient> device(const Account& account, const QString& id)
  {
    auto client = std::make_unique<ChannelClient>(ChannelClient::addressOf(app().baseUrl(), account.token, id));
    EXPECT_TRUE(client->waitOpen()) << id.toStdString();
    return client;
  }
};

TEST_F(DatabaseOutage, IsSurvivedAndLeftWithoutARestart)
{
  const ServerLog log;
  const Account account = newAccount();
  auto phone = device(account, QStringLiteral("phone"));
  ASSERT_TRUE(phone->waitFor(QStringLiteral("devices")));
  const qsizetype outagesBefore = ServerLog::count(outageLine);
  {
    StoppedCluster stopped;
    ASSERT_TRUE(stopped.isStopped());

    // A ping makes the server use the database, which brings out the outage line.
    phone->send({{QStringLiteral("type"), QStringLiteral("ping")}});
    ASSERT_TRUE(runUntil([&] { return ServerLog::count(outageLine) > outagesBefore; }));
    // After the first failure, a state frame, a relay heartbeat and a purge each meet the stopped
    // database again. The count checked below shows they add no further line.
    phone->send({{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("data"), QJsonObject()}});
    app().relay()->heartbeat();
    app().purgeExpired();
    const ProbeReply refused = http().get(QStringLiteral("/auth"), account.token);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.detail(), QStringLiteral("The server cannot reach its database. Try again in a moment."));
    EXPECT_EQ(http().get(QStringLiteral("/song/list"), account.token).status, 503);
    auto latecomer = std::make_unique<ChannelClient>(
        ChannelClient::addressOf(app().baseUrl(), account.token, QStringLiteral("latecomer")));
    EXPECT_FALSE(latecomer->waitOpen()) << "a session that cannot be checked does not join";

    EXPECT_EQ(ServerLog::count(outageLine), outagesBefore + 1) << "one line for the whole outage";
    EXPECT_FALSE(phone->closed) << "the channel outlives the outage";
    // Started here under ASSERT so a failed start stops the test. The destructor then finds
    // nothing left to do.
    ASSERT_TRUE(stopped.start());
  }

  const ProbeReply back = http().get(QStringLiteral("/auth"), account.token);
  EXPECT_EQ(back.status, 200) << back.body.toStdString();
  EXPECT_TRUE(ServerLog::contains(QStringLiteral("The database is reachable again")));
  // Joins are announced through the database's notifications again, to the device that stayed.
  auto laptop = device(account, QStringLiteral("laptop"));
  // Sorted, because the test does not rely on the order the ids are listed in.
  const auto bothListed = [&] {
    QStringList ids = phone->listedIds();
    ids.sort();
    return ids == QStringList{QStringLiteral("laptop"), QStringLiteral("phone")};
  };
  EXPECT_TRUE(runUntil(bothListed)) << phone->listedIds().join(u',').toStdString();
}

}  // namespace
