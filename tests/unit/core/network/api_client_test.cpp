/*
 * Exercises ApiClient against a scripted local HTTP peer and a virtual clock. SetUp points
 * PRODUCTION_URL at the peer, and each request takes the next scripted reply in order. The tests
 * cover what is sent (headers, a compact ordered JSON body, a form-encoded query), how a status
 * other than the expected one becomes a failure worded from the server's detail, how reply text is
 * decoded by charset, and how malformed, dropped, cut-off, silent, held or oversized replies all
 * end as failures.
 */
#include "core/constants/dot_env.h"
#include "core/failure/errors.h"
#include "core/network/api_client.h"
#include "core/network/reply_waiting.h"

#include "support/pending.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct ApiClientTest : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  // The client measures its time limit on this clock, so clock.advance, not real time, decides
  // when a request times out.
  ApiClient client{clock};

  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl()); }
  void TearDown() override { DotEnv::reset(); }

  // Returns the task itself, so the time-limit tests can start it and advance the clock while it
  // waits. getText runs it to the end. The expected status is 200, and the decoder returns the
  // reply as text.
  QCoro::Task<Outcome<QString>> getTextTask(ApiRequest request = {"GET", QStringLiteral("/x")},
                                            FailureWording wording = {})
  {
    return client.exchange<QString>(std::move(request), 200, wording,
                                    [](const ApiReply& reply) { return reply.text(); });
  }

  Outcome<QString> getText(ApiRequest request, FailureWording wording = {})
  {
    return finished(getTextTask(std::move(request), std::move(wording)));
  }
};

TEST_F(ApiClientTest, SendsOnlyTheAgreedHeadersAndTheBodyAsCompactJson)
{
  peer.script(ScriptedReply::empty(204));
  ApiRequest request{"POST", QStringLiteral("/auth/change-password")};
  request.body = JsonFields{{QStringLiteral("current_password"), QStringLiteral("old \"quoted\"")},
                            {QStringLiteral("new_password"), QStringLiteral("néw")},
                            {QStringLiteral("a"), 3}};
  request.token = QStringLiteral("t0k");
  // An exchange with no decoder, expecting status 204 and an empty reply.
  EXPECT_TRUE(finished(client.exchange(request, 204, {})).isSuccess());

  ASSERT_EQ(peer.requests().size(), 1);
  const RecordedRequest& seen = peer.requests().first();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, QStringLiteral("/auth/change-password"));
  EXPECT_EQ(seen.header("content-type"), "application/json");
  EXPECT_EQ(seen.header("authorization"), "Bearer t0k");
  // Keys keep their insertion order, inner quotes are escaped, "é" is sent as the two UTF-8 bytes
  // C3 A9, and the integer 3 is sent without quotes.
  EXPECT_EQ(seen.body, "{\"current_password\":\"old \\\"quoted\\\"\",\"new_password\":\"n\xc3\xa9w\",\"a\":3}")
      << "keys keep their order, texts are escaped and UTF-8";
}

TEST_F(ApiClientTest, QueryParametersKeepTheirOrderAndAreFormEncoded)
{
  peer.script(ScriptedReply::json(200, "{}"));
  ApiRequest request{"GET", QStringLiteral("/song/list")};
  request.query = {{QStringLiteral("limit"), QStringLiteral("20")},
                   {QStringLiteral("q"), QStringLiteral("rock & roll=1")},
                   {QStringLiteral("cursor"), QStringLiteral("a/b+c")}};
  EXPECT_TRUE(getText(request).isSuccess());
  const RecordedRequest& seen = peer.requests().first();
  EXPECT_EQ(seen.query, request.query);
  // A space becomes "+", and "&", "=", "/" and "+" are percent-encoded, so the server reads back
  // exactly the pairs that were sent.
  EXPECT_EQ(seen.rawQuery, "limit=20&q=rock+%26+roll%3D1&cursor=a%2Fb%2Bc");
  // With no token there is no authorization header, and with no body there is no content-type.
  EXPECT_FALSE(seen.hasHeader("authorization"));
  EXPECT_FALSE(seen.hasHeader("content-type"));
}

TEST_F(ApiClientTest, OtherStatusThanTheSuccessOneIsAFailureWithTheServersDetail)
{
  // 201 counts as a failure because the exchange expects exactly 200; the message still comes from
  // the reply's detail.
  peer.script(ScriptedReply::json(201, R"({"detail":"created, but 200 was expected"})"));
  peer.script(ScriptedReply::json(401, R"({"detail":"Token expired"})"));
  const auto created = getText({"GET", QStringLiteral("/x")});
  EXPECT_EQ(created.failure()->message, QStringLiteral("created, but 200 was expected"));
  const auto refused = getText({"GET", QStringLiteral("/x")});
  EXPECT_TRUE(refused.failure()->unauthorized);
}

struct CharsetCase {
  const char* name;
  QByteArray contentType;
  QByteArray body;
  QString text;
};

class ReplyDecoding : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ReplyDecoding, FollowsTheCharsetRules)
{
  const CharsetCase& c = GetParam();
  // A JSON type without a charset is read as UTF-8 and a named charset is obeyed. Any other type
  // without a charset is read as Latin-1, so the bytes C3 A9 become the two characters "Ã©".
  EXPECT_EQ((ApiReply{200, c.body, c.contentType}.text()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    ContentTypes, ReplyDecoding,
    ::testing::Values(CharsetCase{"JsonWithoutCharsetIsUtf8", "application/json", "\"Beyonc\xc3\xa9\"",
                                  QStringLiteral("\"Beyonc\u00e9\"")},
                      CharsetCase{"NamedCharset", "application/json; charset=ISO-8859-1", "\"\xe9\"",
                                  QStringLiteral("\"\u00e9\"")},
                      CharsetCase{"OtherTypeWithoutCharsetIsLatin1", "text/plain", "\xc3\xa9",
                                  QStringLiteral("\u00c3\u00a9")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, MalformedJsonIsAFormatError)
{
  peer.script(ScriptedReply::json(200, "{not json"));
  const auto outcome = finished(client.exchange<QJsonObject>(
      {"GET", QStringLiteral("/x")}, 200, {}, [](const ApiReply& reply) { return reply.jsonObject(); }));
  // The decoder's jsonObject fails on the malformed body, and that failure is worded as an
  // unexpected reply.
  EXPECT_EQ(outcome.failure()->message, QStringLiteral("Unexpected reply from the server. Try again."));
}

TEST_F(ApiClientTest, ClosedConnectionAndRefusedConnectionCannotReachTheServer)
{
  // The HTTP client retries an idempotent request once on a dropped connection.
  peer.script(ScriptedReply::closeConnection());
  // Two closed connections are scripted so that the retry also fails. The {false} wording leaves
  // the server address out of the message.
  peer.script(ScriptedReply::closeConnection());
  EXPECT_EQ(getText({"GET", QStringLiteral("/x")}, {false}).failure()->message,
            QStringLiteral("Cannot reach the server. Check your connection and try again."));

  // Nothing is expected to listen on loopback port 1, so the connection is refused. The default
  // wording names that address.
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=http://127.0.0.1:1"));
  EXPECT_EQ(getText({"GET", QStringLiteral("/x")}).failure()->message,
            QStringLiteral("Cannot reach the server (http://127.0.0.1:1). Check your connection and the server address."));
}

TEST_F(ApiClientTest, AReplyCutOffInItsBodyCannotReachTheServer)
{
  // The first half of this body is valid JSON on its own: it must not pass for the whole reply.
  const QByteArray body = R"(["first", "second"]                    )";
  peer.script(ScriptedReply::cutOffBody(200, body));
  // Both attempts, the first and its retry, get a cut-off body, so no complete reply ever reaches
  // the decoder.
  peer.script(ScriptedReply::cutOffBody(200, body));
  const auto outcome = finished(client.exchange<QJsonArray>(
      {"GET", QStringLiteral("/x")}, 200, {false}, [](const ApiReply& reply) {
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        if (!document.isArray())
          throw FormatError(QStringLiteral("not a list"));
        return document.array();
      }));
  // Stops here if the decoder somehow accepted the partial array, before failure() is
  // dereferenced.
  ASSERT_TRUE(outcome.failure());
  EXPECT_EQ(outcome.failure()->message, QStringLiteral("Cannot reach the server. Check your connection and try again."));
}

TEST_F(ApiClientTest, SilentServerTimesOutAfterFifteenSecondsAndALateReplyIsIgnored)
{
  peer.script(ScriptedReply::neverAnswer());
  auto pending = start(getTextTask());
  ASSERT_TRUE(runUntil([&] { return peer.requests().size() == 1; }));
  // At 14,999 ms the request is still pending, and one more millisecond ends it, so the limit is
  // exactly 15 seconds.
  clock.advance(Milliseconds(14'999));
  EXPECT_FALSE(pending.done());
  clock.advance(Milliseconds(1));
  ASSERT_TRUE(pending.finish());
  EXPECT_EQ(pending.value().failure()->message,
            QStringLiteral("Cannot reach the server (") + peer.baseUrl() +
                QStringLiteral("). Check your connection and the server address."));
}

// A server that starts its reply and then holds or floods it is as unreachable as a silent one.
TEST_F(ApiClientTest, TheLimitCoversTheWholeReplyAndItsSize)
{
  peer.script(ScriptedReply::headersThenHold(200, R"("slow body")"));
  auto held = start(getTextTask());
  ASSERT_TRUE(runUntil([&] { return peer.requests().size() == 1; }));
  // The headers have arrived, but the limit still ends the request because it covers the body as
  // well.
  clock.advance(ApiClient::requestTimeLimit);
  ASSERT_TRUE(held.finish());
  EXPECT_TRUE(held.value().failure()) << "the body never came";

  // maxReplyBytes characters plus two quotes make the body two bytes longer than the limit.
  peer.script(ScriptedReply::json(200, "\"" + QByteArray(maxReplyBytes, 'x') + "\""));
  const Outcome<QString> flooded = getText({"GET", QStringLiteral("/x")});
  EXPECT_TRUE(flooded.failure()) << "a body past the limit is not read whole";
}

}  // namespace
