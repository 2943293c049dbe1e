/*
 * Tests the device connection to the server's channel and the frames it handles. A failed open
 * retries after a wait that doubles up to 30 s, and a success resets the wait. Signing out cancels
 * a pending retry. The token goes only in the authorization header. While connected, pings go out
 * each interval and device lists keep the server's order. Bad or unknown frames are logged and
 * change nothing. Commands sent while disconnected never go out.
 */
#include "remote_fixture.h"

#include "features/auth/viewmodel/current_user_notifier.h"

#include <QUrlQuery>

using namespace orvane;
using namespace orvane::testing;

namespace {

using RemoteConnecting = SignedInPlayerFixture;

// The wait before the next attempt; an attempt still opening has only its time limit pending.
std::optional<Milliseconds> pendingRetry(VirtualClock& clock)
{
  // Other timers may be pending; the first delay of at most 30 s that is not the open time limit
  // counts as the retry. For example, with the time limit and 4000 ms pending, the result is 4000.
  for (const Milliseconds delay : clock.pendingDelays()) {
    if (delay <= Milliseconds(30'000) && delay != RemoteConnection::openTimeLimit)
      return delay;
  }
  return std::nullopt;
}

TEST_F(RemoteConnecting, FailedAttemptsWaitLongerEachTimeAndASuccessStartsOver)
{
  container->read(remoteConnectionProvider);
  // Doubling from 1 s: 1, 2, 4, 8 and 16 s, then 30 s for each later attempt.
  const std::vector<qint64> waits{1000, 2000, 4000, 8000, 16000, 30000, 30000};
  for (size_t attempt = 0; attempt < waits.size(); ++attempt) {
    // Each pass waits for the attempt to fail and schedule its retry, then advances the clock by
    // exactly that wait.
    ASSERT_TRUE(runUntil([&] { return peer.channel.attempts == int(attempt) + 1 && pendingRetry(*clock); })) << attempt;
    EXPECT_EQ(pendingRetry(*clock)->count(), waits[attempt]) << attempt;
    EXPECT_FALSE(container->read(remoteConnectionProvider).connected);
    clock->advance(*pendingRetry(*clock));
  }
  EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("Device connection failed: ")));
  // The token goes only into the request's header, never into the log.
  EXPECT_FALSE(log.lines.join(u'\n').contains(QStringLiteral("tk")));

  peer.channel.accepting = true;
  ASSERT_TRUE(runUntil([&] { return container->read(remoteConnectionProvider).connected; }));
  // The query carries the device id, the host name and the platform, but no token.
  const QUrlQuery query(peer.channel.lastAddress);
  EXPECT_EQ(peer.channel.lastAuthorization, QByteArray("Bearer tk"));
  EXPECT_FALSE(query.hasQueryItem(QStringLiteral("token")));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("device_id")), container->read(remoteConnectionProvider).deviceId);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("name")), hostName->name());
  EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("linux"));

  peer.channel.dropAll();
  // After a drop, the wait is back at 1 s.
  ASSERT_TRUE(runUntil([&] { return !container->read(remoteConnectionProvider).connected && pendingRetry(*clock); }));
  EXPECT_EQ(pendingRetry(*clock)->count(), 1000);
  clock->advance(Milliseconds(1000));
  EXPECT_TRUE(runUntil([&] { return container->read(remoteConnectionProvider).connected; }));
  // After reconnecting, exactly one channel is open.
  EXPECT_EQ(peer.channel.openCount(), 1);
}

TEST_F(RemoteConnecting, SigningOutCancelsThePendingRetry)
{
  container->read(remoteConnectionProvider);
  ASSERT_TRUE(runUntil([&] { return peer.channel.attempts == 1 && pendingRetry(*clock); }));
  // Answers the logout request.
  peer.script(ScriptedReply::empty(204));
  auto user = container->readHolder(currentUserProvider);
  finished(user->logout());
  flushEvents();
  peer.channel.accepting = true;
  // Five minutes covers any retry wait, and the server now accepts, so any retry would have
  // connected.
  clock->advance(std::chrono::minutes(5));
  flushEvents();
  EXPECT_EQ(peer.channel.attempts, 1);
  EXPECT_FALSE(container->read(remoteConnectionProvider).connected);
}

using RemoteChannelFrames = RemoteFixture;

TEST_F(RemoteChannelFrames, PingsEveryTwentyFiveSecondsWhileConnected)
{
  clock->advance(RemoteConnection::pingInterval * 2);
  drainFromApp();
  EXPECT_EQ(sent(QStringLiteral("ping")).size(), 2);
  // A ping frame holds only its type field.
  EXPECT_EQ(sent(QStringLiteral("ping")).first().keys(), QStringList{QStringLiteral("type")});
}

TEST_F(RemoteChannelFrames, TheDeviceListKeepsTheServersOrderAndOthersLeaveThisDeviceOut)
{
  // This device's id comes last. others() leaves it out, and a device with no name shows as
  // "Unknown device".
  peer.channel.sendText(QStringLiteral(R"({"type":"devices","devices":[{"id":"phone","platform":"android"},{"id":"%1"}]})")
                            .arg(me()));
  ASSERT_TRUE(runUntil([&] { return connectionState().devices.first().id == QStringLiteral("phone"); }));
  const QList<RemoteDevice> others = connectionState().others();
  ASSERT_EQ(others.size(), 1);
  EXPECT_EQ(others.first().name, QStringLiteral("Unknown device"));
  EXPECT_TRUE(connectionState().connected);
}

TEST_F(RemoteChannelFrames, BadOrUnknownFramesChangeNothing)
{
  const RemoteConnectionState before = connectionState();
  std::vector<RemoteCommand> commands;
  const auto watch = QObject::connect(container->read(remoteChannelProvider).get(), &RemoteChannel::commandReceived,
                                      [&](const RemoteCommand& command) { commands.push_back(command); });
  // None of these changes the state or emits a command; the log check below expects three of them
  // reported as bad.
  for (const QString& text : {QStringLiteral("not json"), QStringLiteral(R"({"type":"devices","devices":[{"id":1}]})"),
                              QStringLiteral(R"({"type":"command","action":"play"})"),
                              QStringLiteral(R"({"type":"reboot","devices":[]})"), QStringLiteral("[]")})
    peer.channel.sendText(text);
  // A valid command whose data is an array, not an object, still arrives, with empty data.
  fromServer({{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("from"), tv},
              {QStringLiteral("action"), QStringLiteral("next")}, {QStringLiteral("data"), QJsonArray{1, 2}}});
  QObject::disconnect(watch);
  EXPECT_EQ(connectionState(), before);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands.front().action, QStringLiteral("next"));
  EXPECT_TRUE(commands.front().data.isEmpty());
  EXPECT_EQ(log.lines.filter(QStringLiteral("Bad message from the server: ")).size(), 3);
}

TEST_F(RemoteChannelFrames, ALostConnectionEmptiesTheListAndNothingSentMeanwhileArrivesLater)
{
  peer.channel.dropAll();
  ASSERT_TRUE(runUntil([&] { return !connectionState().connected; }));
  EXPECT_TRUE(connectionState().devices.isEmpty());
  auto connection = container->readHolder(remoteConnectionProvider);
  // Sent while disconnected; after the reconnect, no command frame goes out.
  connection->sendCommand(tv, QStringLiteral("pause"));
  clock->advance(Milliseconds(1000));
  ASSERT_TRUE(runUntil([&] { return connectionState().connected; }));
  drainFromApp();
  EXPECT_TRUE(sent(QStringLiteral("command")).isEmpty());
}

}  // namespace
