/*
 * Tests the device channel, a WebSocket at /devices/remote where an account's devices list each
 * other, pass commands and states, and hear who left. DeviceChannelTest builds on the suite's
 * shared server. device() opens a ChannelClient and waits for it to open, while upgradeAnswer and
 * upgradeOn write a raw upgrade request over TCP so that refusals show as HTTP status lines.
 * Parameterized suites cover refused upgrades and every way a session ends. Other tests cover the
 * ten-device limit, size and rate limits, a stalled reader's backlog, cached session checks and
 * expired sessions. The relay tests skip when app().relay() is null, and the last test runs two
 * ServerApps on one database.
 */
#include "server_fixture.h"

#include "accounts/session_store.h"
#include "support/channel_client.h"
#include "support/test_database.h"
#include "support/throwaway_server_options.h"

#include <QJsonArray>
#include <QTcpSocket>

using namespace orvane;
using namespace orvane::testing;

namespace {

class DeviceChannelTest : public ServerSuite {
protected:
  // The device name defaults to its id. EXPECT rather than ASSERT means the client is returned
  // even if it never opened, and the caller's later waits then fail.
  std::unique_ptr<ChannelClient> device(const Account& account, const QString& id, const QString& name = {})
  {
    auto client = std::make_unique<ChannelClient>(
        ChannelClient::addressOf(app().baseUrl(), account.token, id, name.isEmpty() ? id : name));
    EXPECT_TRUE(client->waitOpen()) << id.toStdString();
    return client;
  }

  // The raw answer to an upgrade request, as far as the server sends it before closing.
  QByteArray upgradeAnswer(const QString& target, const QString& bearer = {})
  {
    // The socket closes when this returns, so only what arrived before that is seen.
    QTcpSocket socket;
    return upgradeOn(socket, target, bearer);
  }
  // The same on a socket the caller keeps, to go on with it after the handshake.
  QByteArray upgradeOn(QTcpSocket& socket, const QString& target, const QString& bearer)
  {
    socket.connectToHost(QHostAddress::LocalHost, QUrl(app().baseUrl()).port());
    EXPECT_TRUE(socket.waitForConnected(5000));
    // A fixed Sec-WebSocket-Key and version 13 form a valid RFC 6455 upgrade. The Authorization
    // line is added only for a non-empty bearer, and the blank line ends the request.
    socket.write("GET " + target.toUtf8() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
                 (bearer.isEmpty() ? QByteArray() : "Authorization: Bearer " + bearer.toUtf8() + "\r\n") + "\r\n");
    QByteArray answer;
    // Reads until the end of the headers or until the server closes. The result of runUntil is
    // ignored, so on a timeout whatever arrived is returned.
    runUntil([&] {
      answer += socket.readAll();
      return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answer;
  }
};

// validToken chooses a new account's session token or a string no session has. status is the
// expected code prefix after "HTTP/1.1 ".
struct Refusal {
  const char* name;
  bool validToken;
  QString deviceId;
  QByteArray status;
};

class UpgradeRefusal : public DeviceChannelTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpgradeRefusal, IsAnsweredBeforeAnyHandshake)
{
  // The same token goes both into the address built by addressOf and into the Authorization
  // header.
  const QString token = GetParam().validToken ? newAccount().token : QStringLiteral("not-a-session");
  const QUrl address = ChannelClient::addressOf(app().baseUrl(), token, GetParam().deviceId).url();
  // The query is sent fully encoded, so a device id such as a/../b reaches the server as one
  // encoded value.
  const QByteArray answer = upgradeAnswer(address.path() + u'?' + address.query(QUrl::FullyEncoded), token);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + GetParam().status)) << answer.toStdString();
}

// The last argument names each instance after param.name, so failures read as unknown_token and so
// on.
INSTANTIATE_TEST_SUITE_P(Requests, UpgradeRefusal,
                         ::testing::Values(Refusal{"unknown_token", false, QStringLiteral("a1"), "401"},
                                           Refusal{"empty_device_id", true, QString(), "400"},
                                           Refusal{"device_id_with_slash", true, QStringLiteral("a/../b"), "400"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DeviceChannelTest, MissingTokenIsRefusedAndAValidOneUpgrades)
{
  EXPECT_TRUE(upgradeAnswer(QStringLiteral("/devices/remote?device_id=a1")).startsWith("HTTP/1.1 401"));
  const QString token = newAccount().token;
  EXPECT_TRUE(upgradeAnswer(QStringLiteral("/devices/remote?device_id=a1"), token).startsWith("HTTP/1.1 101"));
  // Older clients send the token in the address.
  EXPECT_TRUE(upgradeAnswer(QStringLiteral("/devices/remote?device_id=a1&token=") + token)
                  .startsWith("HTTP/1.1 101"));
  // A token in the address that matches no session is refused just like a missing one.
  EXPECT_TRUE(upgradeAnswer(QStringLiteral("/devices/remote?device_id=a1&token=not-a-session")).startsWith("HTTP/1.1 401"));
  // The header wins: a wrong bearer token is refused even beside a good one in the address.
  EXPECT_TRUE(upgradeAnswer(QStringLiteral("/devices/remote?device_id=a1&token=") + token, QStringLiteral("stolen"))
                  .startsWith("HTTP/1.1 401"));
  // Without the upgrade the path is an ordinary (unknown) address, and the port still serves HTTP.
  EXPECT_EQ(http().get(QStringLiteral("/devices/remote")).status, 404);
  EXPECT_EQ(http().get(QStringLiteral("/song/list"), token).status, 200);
}

TEST_F(DeviceChannelTest, EveryDeviceOfTheAccountHearsWhoJoinsAndLeaves)
{
  const Account account = newAccount();
  const Account stranger = newAccount();
  auto laptop = device(account, QStringLiteral("laptop"), QStringLiteral("Laptop"));
  ASSERT_TRUE(laptop->waitFor(QStringLiteral("devices")));
  // A lone device's first list holds only itself.
  EXPECT_EQ(laptop->listedIds(), QStringList{QStringLiteral("laptop")});
  auto elsewhere = device(stranger, QStringLiteral("elsewhere"));
  auto desk = device(account, QStringLiteral("desk"));
  // The laptop's second devices frame comes from the desk joining. The stranger's device is never
  // listed for this account.
  ASSERT_TRUE(laptop->waitFor(QStringLiteral("devices"), 2));
  ASSERT_TRUE(desk->waitFor(QStringLiteral("devices")));
  // Ids are listed in the order the devices joined: laptop, then desk.
  EXPECT_EQ(laptop->listedIds(), (QStringList{QStringLiteral("laptop"), QStringLiteral("desk")}));
  EXPECT_EQ(desk->listedIds(), laptop->listedIds());
  // Each listed entry carries exactly id, name and platform, and the name is the one given in the
  // address.
  const QJsonObject first = laptop->ofType(QStringLiteral("devices")).last()[QStringLiteral("devices")][0].toObject();
  EXPECT_EQ(first, (QJsonObject{{QStringLiteral("id"), QStringLiteral("laptop")},
                                {QStringLiteral("name"), QStringLiteral("Laptop")},
                                {QStringLiteral("platform"), QStringLiteral("linux")}}));

  desk->socket->close();
  // Leaving sends both a third devices frame and one gone frame naming the device that left.
  ASSERT_TRUE(laptop->waitFor(QStringLiteral("devices"), 3));
  EXPECT_EQ(laptop->listedIds(), QStringList{QStringLiteral("laptop")});
  ASSERT_EQ(laptop->ofType(QStringLiteral("gone")).size(), 1);
  EXPECT_EQ(laptop->ofType(QStringLiteral("gone")).first()[QStringLiteral("device")].toString(), QStringLiteral("desk"));
  // The other account heard of none of it.
  EXPECT_EQ(elsewhere->listedIds(), QStringList{QStringLiteral("elsewhere")});
  EXPECT_TRUE(elsewhere->ofType(QStringLiteral("gone")).isEmpty());
}

TEST_F(DeviceChannelTest, CommandsReachOnlyTheirTargetInTheSameAccount)
{
  const Account account = newAccount();
  const Account stranger = newAccount();
  auto sender = device(account, QStringLiteral("sender"));
  auto target = device(account, QStringLiteral("target"));
  // Another account's device under the same id must never receive it.
  auto lookalike = device(stranger, QStringLiteral("target"));
  ASSERT_TRUE(sender->waitFor(QStringLiteral("devices"), 2));

  const QJsonObject data{{QStringLiteral("position_ms"), 61000}};
  // The first command carries data, the second goes to a device that is not connected and is
  // dropped, and the third has no data.
  sender->send({{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("to"), QStringLiteral("target")},
                {QStringLiteral("action"), QStringLiteral("seek")}, {QStringLiteral("data"), data}});
  sender->send({{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("to"), QStringLiteral("offline")},
                {QStringLiteral("action"), QStringLiteral("pause")}});
  sender->send({{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("to"), QStringLiteral("target")},
                {QStringLiteral("action"), QStringLiteral("toggle")}});
  ASSERT_TRUE(target->waitFor(QStringLiteral("command"), 2));
  const QList<QJsonObject> commands = target->ofType(QStringLiteral("command"));
  // The server replaces "to" with "from", naming the sender, and passes action and data through
  // unchanged.
  EXPECT_EQ(commands[0], (QJsonObject{{QStringLiteral("type"), QStringLiteral("command")},
                                      {QStringLiteral("from"), QStringLiteral("sender")},
                                      {QStringLiteral("action"), QStringLiteral("seek")},
                                      {QStringLiteral("data"), data}}));
  // A command sent without data arrives without a data key rather than with an empty one.
  EXPECT_FALSE(commands[1].contains(QStringLiteral("data")));
  // A frame behind the commands, to be sure nothing else was on its way.
  sender->send({{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("data"), QJsonObject()}});
  ASSERT_TRUE(target->waitFor(QStringLiteral("state")));
  EXPECT_EQ(target->ofType(QStringLiteral("command")).size(), 2);
  EXPECT_TRUE(lookalike->ofType(QStringLiteral("command")).isEmpty());
  EXPECT_TRUE(lookalike->ofType(QStringLiteral("state")).isEmpty());
  // A state goes to the account's other devices but not back to its sender.
  EXPECT_TRUE(sender->ofType(QStringLiteral("state")).isEmpty());
  EXPECT_EQ(target->ofType(QStringLiteral("state")).first()[QStringLiteral("from")].toString(), QStringLiteral("sender"));
}

TEST_F(DeviceChannelTest, BadFramesAreIgnoredAndOnlyAnOversizedOneEndsItsSender)
{
  const Account account = newAccount();
  auto noisy = device(account, QStringLiteral("noisy"));
  auto quiet = device(account, QStringLiteral("quiet"));
  ASSERT_TRUE(noisy->waitFor(QStringLiteral("devices"), 2));
  // Not JSON, a JSON array, a type that is not a string, an unknown type, a target that is a list,
  // an action that is not a string, and a command to itself. None of these may close the sender.
  for (const QString& text : {QStringLiteral("not json"), QStringLiteral("[1,2]"), QStringLiteral("{\"type\":7}"),
                              QStringLiteral("{\"type\":\"launch\"}"),
                              QStringLiteral("{\"type\":\"command\",\"to\":[\"quiet\"],\"action\":\"play\"}"),
                              QStringLiteral("{\"type\":\"command\",\"to\":\"quiet\",\"action\":false}"),
                              QStringLiteral("{\"type\":\"command\",\"to\":\"noisy\",\"action\":\"play\"}")})
    noisy->socket->sendTextMessage(text);
  noisy->socket->sendBinaryMessage("\x01\x02");
  noisy->send({{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("to"), QStringLiteral("quiet")},
               {QStringLiteral("action"), QStringLiteral("next")}});
  // The bad frames went out before this one, so exactly one command at quiet shows that none of
  // them was delivered.
  ASSERT_TRUE(quiet->waitFor(QStringLiteral("command")));
  EXPECT_EQ(quiet->ofType(QStringLiteral("command")).size(), 1);
  // The command noisy addressed to itself was not echoed back.
  EXPECT_TRUE(noisy->ofType(QStringLiteral("command")).isEmpty());
  EXPECT_FALSE(noisy->closed);

  // Ten characters over messageLimit is enough to end the sender's connection.
  noisy->socket->sendTextMessage(QString(int(server::DeviceChannel::messageLimit) + 10, u'x'));
  ASSERT_TRUE(runUntil([&] { return noisy->closed; }));
  // The oversized frame ends only its sender. The other device hears it go and stays connected.
  ASSERT_TRUE(quiet->waitFor(QStringLiteral("gone")));
  EXPECT_FALSE(quiet->closed);
  EXPECT_EQ(quiet->listedIds(), QStringList{QStringLiteral("quiet")});
}

// One account must not make the server copy large frames to many devices without end.
TEST_F(DeviceChannelTest, AnAccountHasTenDevicesAndEachSmallStatesAtAModestRate)
{
  const Account account = newAccount();
  std::vector<std::unique_ptr<ChannelClient>> devices;
  // Ten devices fill the account's limit.
  for (int i = 0; i < 10; ++i)
    devices.push_back(device(account, QStringLiteral("d%1").arg(i)));
  const QByteArray refused = upgradeAnswer(QStringLiteral("/devices/remote?device_id=eleventh"), account.token);
  EXPECT_TRUE(refused.startsWith("HTTP/1.1 429")) << refused.toStdString();
  EXPECT_TRUE(refused.contains("This account has 10 devices connected. Close Orvane Music on one of them first."));
  // d3 connects again while its first connection is open and is let in, because it does not add an
  // eleventh device.
  EXPECT_TRUE(upgradeAnswer(QStringLiteral("/devices/remote?device_id=d3"), account.token).startsWith("HTTP/1.1 101"))
      << "a device that is already there may connect again";

  ChannelClient& big = *devices[0];
  const QJsonObject largeState{{QStringLiteral("type"), QStringLiteral("state")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("pad"), QString(64 * 1024, u'x')}}}};
  big.send(largeState);
  ASSERT_TRUE(runUntil([&] { return big.closed; }));
  // A 64 KiB state frame closes its sender with code 1009, too much data.
  EXPECT_EQ(big.socket->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

  ChannelClient& chatty = *devices[1];
  // Up to 200 pings, stopping once the channel closes. Enough pings end with code 1008, policy
  // violated.
  for (int frame = 0; frame < 200 && !chatty.closed; ++frame)
    chatty.send({{QStringLiteral("type"), QStringLiteral("ping")}});
  ASSERT_TRUE(runUntil([&] { return chatty.closed; }));
  EXPECT_EQ(chatty.socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  EXPECT_FALSE(devices[2]->closed) << "the others stay";
}

TEST_F(DeviceChannelTest, ADeviceThatStopsReadingIsDroppedOnceAMebibyteWaitsForIt)
{
  const Account account = newAccount();
  QTcpSocket stalled;
  ASSERT_TRUE(upgradeOn(stalled, QStringLiteral("/devices/remote?device_id=stalled"), account.token)
                  .startsWith("HTTP/1.1 101"));
  // With a read buffer of one byte Qt stops draining the socket, so the kernel buffers fill and
  // frames for this device queue on the server.
  stalled.setReadBufferSize(1);  // from here on nothing more is read from the connection
  std::vector<std::unique_ptr<ChannelClient>> senders;
  for (int i = 0; i < 4; ++i)
    senders.push_back(device(account, QStringLiteral("sender%1").arg(i)));
  ASSERT_TRUE(senders.back()->waitFor(QStringLiteral("devices")));

  // Several senders, each within the burst its rate allows, so that far more waits for the
  // stalled device than the kernel's buffers take; the senders go on reading meanwhile.
  const QJsonObject state{{QStringLiteral("type"), QStringLiteral("state")},
                          {QStringLiteral("data"), QJsonObject{{QStringLiteral("pad"), QString(60 * 1024, u'x')}}}};
  // 35 rounds of four 60 KiB states is 35 × 4 × 60 KiB = 8,400 KiB aimed at the stalled device,
  // far past a mebibyte.
  for (int frame = 0; frame < 35; ++frame) {
    for (const auto& sender : senders)
      sender->send(state);
    for (const auto& sender : senders)  // the senders read what the others sent
      ASSERT_TRUE(sender->waitFor(QStringLiteral("state"), (frame + 1) * (senders.size() - 1)));
  }
  ChannelClient& watcher = *senders.front();
  ASSERT_TRUE(runUntil([&] {
    const auto gone = watcher.ofType(QStringLiteral("gone"));
    return std::any_of(gone.begin(), gone.end(), [](const QJsonObject& frame) {
      return frame.value(QStringLiteral("device")).toString() == QStringLiteral("stalled");
    });
  }));
  // Only the stalled device is dropped, because the senders keep reading.
  for (const auto& sender : senders)
    EXPECT_FALSE(sender->closed) << "the devices that read stay";

  // One message larger than the backlog allowed (a command with a long queue) is no backlog.
  const QJsonObject longQueue{{QStringLiteral("type"), QStringLiteral("command")},
                              {QStringLiteral("to"), QStringLiteral("sender1")},
                              {QStringLiteral("action"), QStringLiteral("play")},
                              {QStringLiteral("queue"), QString(1400 * 1024, u'q')}};
  // 1400 KiB is 1,433,600 characters, more than a mebibyte in one message. Sender1 reads it, so it
  // must not count as a backlog.
  senders[0]->send(longQueue);
  ASSERT_TRUE(senders[1]->waitFor(QStringLiteral("command")));
  // Lets any pending close be handled before closed is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(senders[1]->closed) << "a device that reads a large message at once stays";
}

TEST_F(DeviceChannelTest, ASecondConnectionOfADeviceReplacesTheFirst)
{
  const Account account = newAccount();
  auto first = device(account, QStringLiteral("phone"));
  auto other = device(account, QStringLiteral("other"));
  auto second = device(account, QStringLiteral("phone"));
  // The first connection with the id is closed once the second connects.
  ASSERT_TRUE(runUntil([&] { return first->closed; }));
  ASSERT_TRUE(second->waitFor(QStringLiteral("devices")));
  EXPECT_EQ(app().devices().devicesOf(account.id).size(), 2);
  // The phone is listed after other, because its second connection joined last.
  EXPECT_EQ(second->listedIds(), (QStringList{QStringLiteral("other"), QStringLiteral("phone")}));
  // The phone stayed online throughout: nobody was told it went.
  EXPECT_TRUE(other->ofType(QStringLiteral("gone")).isEmpty());
}

struct SessionEnd {
  const char* name;
  // Ends the session `token` of the account with `password`; its other session `other` may be
  // used, or end too.
  std::function<void(HttpProbe& http, const QString& token, const QString& password, const QString& other)> end;
  bool otherSessionLives;
};

// Prints a case by its name, so gtest does not dump the bytes of the struct with its
// std::function.
void PrintTo(const SessionEnd& c, std::ostream* out) { *out << c.name; }

// One test body runs once for each way a session can end.
class EndedSessions : public DeviceChannelTest, public ::testing::WithParamInterface<SessionEnd> {};

TEST_P(EndedSessions, CloseTheirChannelsAtOnce)
{
  const Account account = newAccount();
  // A second session of the same account. The observer channel uses it, so the observer can
  // outlive the gadget's session.
  const QString other = signIn(account.email, account.password);
  auto gadget = device(account, QStringLiteral("gadget"));
  auto observer = std::make_unique<ChannelClient>(ChannelClient::addressOf(app().baseUrl(), other, QStringLiteral("observer")));
  ASSERT_TRUE(observer->waitOpen());
  // The gadget's second devices frame shows that the observer has joined.
  ASSERT_TRUE(gadget->waitFor(QStringLiteral("devices"), 2));

  GetParam().end(http(), account.token, account.password, other);
  // No frame from the gadget: nothing but the end of the session can close its channel now.
  ASSERT_TRUE(runUntil([&] { return gadget->closed; }));
  // An ended session closes its channel with code 1008.
  EXPECT_EQ(gadget->socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  if (GetParam().otherSessionLives) {
    ASSERT_TRUE(observer->waitFor(QStringLiteral("gone")));
    EXPECT_EQ(observer->ofType(QStringLiteral("gone")).first()[QStringLiteral("device")].toString(), QStringLiteral("gadget"));
    EXPECT_FALSE(observer->closed);
    EXPECT_EQ(app().devices().devicesOf(account.id).size(), 1);
  } else {
    ASSERT_TRUE(runUntil([&] { return observer->closed; }));
    EXPECT_TRUE(app().devices().devicesOf(account.id).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, EndedSessions,
    ::testing::Values(
        SessionEnd{"sign_out",
                   [](HttpProbe& http, const QString& token, const QString&, const QString&) {
                     // Signing out ends only the gadget's session.
                     EXPECT_EQ(http.postJson(QStringLiteral("/auth/logout"), {}, token).status, 204);
                   },
                   true},
        SessionEnd{"password_changed_elsewhere",
                   [](HttpProbe& http, const QString&, const QString& password, const QString& other) {
                     // The password is changed through the other session. That ends the gadget's
                     // session and keeps the one that made the change.
                     EXPECT_EQ(http.postJson(QStringLiteral("/auth/change-password"),
                                             {{QStringLiteral("current_password"), password},
                                              {QStringLiteral("new_password"), QStringLiteral("a new horse")}},
                                             other)
                                   .status,
                               204);
                   },
                   true},
        SessionEnd{"account_deleted",
                   [](HttpProbe& http, const QString& token, const QString& password, const QString&) {
                     // Deleting the account ends both sessions, so the observer closes too.
                     EXPECT_EQ(http.send("DELETE", QStringLiteral("/auth/account"),
                                         QJsonDocument(QJsonObject{{QStringLiteral("password"), password}}).toJson(),
                                         token, {{"Content-Type", "application/json"}})
                                   .status,
                               204);
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames are checked against a session check of the last minute rather than the database each
// time; every way the server ends a session forgets those checks (above), and a row that goes
// behind the server's back is noticed within the minute.
TEST_F(DeviceChannelTest, FramesRelyOnASessionCheckOfTheLastMinute)
{
  const Account account = newAccount();
  auto sender = device(account, QStringLiteral("sender"));
  auto target = device(account, QStringLiteral("target"));
  ASSERT_TRUE(sender->waitFor(QStringLiteral("devices"), 2));
  const QJsonObject state{{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("data"), QJsonObject()}};
  sender->send(state);
  ASSERT_TRUE(target->waitFor(QStringLiteral("state")));

  // The session rows are removed behind the server's back, without any of the server's own ways of
  // ending a session.
  app().context().db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {account.id});
  sender->send(state);
  // Still delivered: the check made less than a minute ago is used instead of the database.
  ASSERT_TRUE(target->waitFor(QStringLiteral("state"), 2));
  EXPECT_FALSE(sender->closed);

  // Moving the server clock on by touchSeconds makes the cached check too old, so the next frame
  // checks the database and finds no session.
  advanceServerClock(server::SessionStore::touchSeconds);
  sender->send(state);
  EXPECT_TRUE(runUntil([&] { return sender->closed; }));
}

TEST_F(DeviceChannelTest, ExpiredSessionsCloseTheirChannelsWithThePurge)
{
  const Account account = newAccount();
  auto idle = device(account, QStringLiteral("idle"));
  ASSERT_TRUE(idle->waitFor(QStringLiteral("devices")));
  // 31 days is 31 × 24 × 60 × 60 = 2,678,400 seconds. That is past this session's life, as the
  // channel closing after the purge shows.
  advanceServerClock(31LL * 24 * 60 * 60);
  app().purgeExpired();
  EXPECT_TRUE(runUntil([&] { return idle->closed; }));
}

// With PostgreSQL: the relay between servers.

TEST_F(DeviceChannelTest, StatesForDevicesOfThisServerStayOutOfTheDatabase)
{
  // The relay exists only on a PostgreSQL database, so without it these tests are skipped.
  if (!app().relay())
    GTEST_SKIP() << "needs PostgreSQL";
  const Account account = newAccount();
  auto player = device(account, QStringLiteral("player"));
  auto remote = device(account, QStringLiteral("remote"));
  ASSERT_TRUE(player->waitFor(QStringLiteral("devices"), 2));
  for (int i = 0; i < 5; ++i)
    player->send({{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("data"), QJsonObject()}});
  // Five states reached the remote device on this server.
  ASSERT_TRUE(remote->waitFor(QStringLiteral("state"), 5));
  const QVariant written = app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM channel_frames WHERE user_id = ?"),
                                                     {account.id});
  // No row was written for them, because frames between devices of one server are not stored.
  EXPECT_EQ(written.toInt(), 0);
}

TEST_F(DeviceChannelTest, DevicesOfAServerThatDiedSilentlyAreToldGone)
{
  if (!app().relay())
    GTEST_SKIP() << "needs PostgreSQL";
  const Account account = newAccount();
  auto controller = device(account, QStringLiteral("controller"));
  ASSERT_TRUE(controller->waitFor(QStringLiteral("devices")));
  // The row a killed server left behind: its last heartbeat was just now.
  const qint64 now = app().context().now().toMSecsSinceEpoch();
  // A channel_devices row for a process id no running server has, seen just now, so at first it
  // still counts as alive.
  app().context().db.run(QStringLiteral("INSERT INTO channel_devices (user_id, device_id, name, platform, process_id, "
                                        "joined_at, seen_at) VALUES (?, 'tv', 'TV', 'linux', 'killed', ?, ?)"),
                         {account.id, now, now});
  EXPECT_EQ(app().devices().devicesOf(account.id).size(), 2);

  // Integer division drops any milliseconds left over, so one second more moves the clock past
  // aliveMilliseconds.
  advanceServerClock(server::ChannelRelay::aliveMilliseconds / 1000 + 1);
  // The heartbeat runs by hand here, which finds the stale row and sends gone for its device.
  app().relay()->heartbeat();
  ASSERT_TRUE(controller->waitFor(QStringLiteral("gone")));
  EXPECT_EQ(controller->ofType(QStringLiteral("gone")).first()[QStringLiteral("device")].toString(), QStringLiteral("tv"));
  ASSERT_TRUE(runUntil([&] { return controller->listedIds() == QStringList{QStringLiteral("controller")}; }));
  EXPECT_FALSE(controller->closed);
}

}  // namespace

namespace {

// Two servers of one PostgreSQL database, each with devices of its own; only under with_postgres.sh.
TEST(DeviceChannelAcrossServers, DevicesOnDifferentServersSeeAndControlEachOther)
{
  // An empty name means no PostgreSQL cluster, so there is no database two servers could share.
  const QString database = freshTestDatabase();
  if (database.isEmpty())
    GTEST_SKIP() << "needs a PostgreSQL cluster (tests/support/with_postgres.sh)";
  QTemporaryDir sharedMedia;
  server::ServerOptions options = throwawayServerOptions();
  // Both servers use the same options, so they share the data folder and the database. The first
  // is held by unique_ptr so it can be stopped partway through.
  options.dataFolder = sharedMedia.path();
  options.database = database;
  auto first = std::make_unique<server::ServerApp>(options);
  server::ServerApp second(options);
  ASSERT_NE(first->listen(), 0);
  ASSERT_NE(second.listen(), 0);
  HttpProbe http(first->baseUrl());
  ASSERT_EQ(http.postJson(QStringLiteral("/auth/signup"), {{QStringLiteral("name"), QStringLiteral("Two")},
                                                          {QStringLiteral("email"), QStringLiteral("two@example.test")},
                                                          {QStringLiteral("password"), QStringLiteral("correct horse")}})
                .status,
            201);
  // Signed up on the first server and signed in on the second. The session is in the shared
  // database, so its token works on both.
  const QString token = HttpProbe(second.baseUrl())
                            .postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), QStringLiteral("two@example.test")},
                                                                      {QStringLiteral("password"), QStringLiteral("correct horse")}})
                            .json()
                            .value(QStringLiteral("token"))
                            .toString();
  ChannelClient laptop(ChannelClient::addressOf(first->baseUrl(), token, QStringLiteral("laptop")));
  ASSERT_TRUE(laptop.waitOpen());
  ChannelClient tv(ChannelClient::addressOf(second.baseUrl(), token, QStringLiteral("tv")));
  ASSERT_TRUE(tv.waitOpen());
  // Each list reaches two devices only when the servers know of each other's devices.
  ASSERT_TRUE(runUntil([&] { return laptop.listedIds().size() == 2 && tv.listedIds().size() == 2; }));
  EXPECT_EQ(laptop.listedIds(), (QStringList{QStringLiteral("laptop"), QStringLiteral("tv")}));

  laptop.send({{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("to"), QStringLiteral("tv")},
               {QStringLiteral("action"), QStringLiteral("play")}, {QStringLiteral("data"), QJsonObject{{QStringLiteral("position_ms"), 5}}}});
  ASSERT_TRUE(tv.waitFor(QStringLiteral("command")));
  EXPECT_EQ(tv.ofType(QStringLiteral("command")).first()[QStringLiteral("from")].toString(), QStringLiteral("laptop"));
  tv.send({{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("data"), QJsonObject{{QStringLiteral("playing"), true}}}});
  ASSERT_TRUE(laptop.waitFor(QStringLiteral("state")));
  EXPECT_TRUE(laptop.ofType(QStringLiteral("state")).first()[QStringLiteral("data")].toObject()[QStringLiteral("playing")].toBool());
  // The state went to the laptop on the other server and was not sent back to the TV that sent it.
  EXPECT_EQ(tv.ofType(QStringLiteral("state")).size(), 0);

  // The TV comes back on the laptop's server: the old connection ends, nobody hears it went.
  ChannelClient tvAgain(ChannelClient::addressOf(first->baseUrl(), token, QStringLiteral("tv")));
  ASSERT_TRUE(tvAgain.waitOpen());
  ASSERT_TRUE(runUntil([&] { return tv.closed; }));
  // Reconnecting on another server closes the old connection without a gone frame.
  EXPECT_TRUE(laptop.ofType(QStringLiteral("gone")).isEmpty());

  tvAgain.socket->close();
  ASSERT_TRUE(laptop.waitFor(QStringLiteral("gone")));
  ASSERT_TRUE(runUntil([&] { return laptop.listedIds() == QStringList{QStringLiteral("laptop")}; }));

  // A server that stops takes its devices off the others' lists.
  ChannelClient phone(ChannelClient::addressOf(first->baseUrl(), token, QStringLiteral("phone")));
  ChannelClient radio(ChannelClient::addressOf(second.baseUrl(), token, QStringLiteral("radio")));
  ASSERT_TRUE(phone.waitOpen() && radio.waitOpen());
  // The radio sees itself, the laptop and the phone.
  ASSERT_TRUE(runUntil([&] { return radio.listedIds().size() == 3; }));
  // Destroying the first server ends the laptop and the phone. The radio's list must shrink to
  // itself alone.
  first.reset();
  ASSERT_TRUE(runUntil([&] { return radio.listedIds() == QStringList{QStringLiteral("radio")}; }));
}

}  // namespace
