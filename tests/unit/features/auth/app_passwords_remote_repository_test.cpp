/*
 * Drives the app-password repository against a scripted HTTP peer. The fixture points
 * PRODUCTION_URL at the peer. Each test scripts a reply before each call, then checks both the
 * parsed outcome and the requests the peer recorded, including their headers, method and path.
 */
#include "features/auth/repositories/app_passwords_remote_repository.h"

#include "core/constants/dot_env.h"

#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct AppPasswordsApi : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  // Declared after clock because members are built in declaration order, so the clock already
  // exists when the repository takes it.
  AppPasswordsRemoteRepository repository{clock};

  // The repository finds its server through DotEnv, so the peer's address has to be loaded before
  // any call; TearDown resets it so later tests do not inherit this address.
  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl()); }
  void TearDown() override { DotEnv::reset(); }
};

TEST_F(AppPasswordsApi, ListsMakesAndDeletesWithTheSession)
{
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"p1","name":"Phone","created_at":"2026-03-01T10:00:00.000Z",
                                           "last_used_at":null}]})"));
  const auto listed = finished(repository.list(QStringLiteral("tk")));
  ASSERT_TRUE(listed.isSuccess());
  ASSERT_EQ(listed.value().size(), 1);
  EXPECT_EQ(listed.value().first().name, QStringLiteral("Phone"));
  // A JSON null for last_used_at becomes an empty string rather than a failed outcome.
  EXPECT_TRUE(listed.value().first().lastUsedAt.isEmpty());

  peer.script(ScriptedReply::json(201, R"({"id":"p2","name":"Car","created_at":"2026-03-02T10:00:00.000Z","password":"abcd-efgh-jkmn-pqrs-tuvw"})"));
  const auto made = finished(repository.create(QStringLiteral("Car"), QStringLiteral("tk")));
  ASSERT_TRUE(made.isSuccess());
  EXPECT_EQ(made.value().password, QStringLiteral("abcd-efgh-jkmn-pqrs-tuvw"));
  EXPECT_EQ(peer.requests().last().body, R"({"name":"Car"})");

  // A 204 with no body still counts as success for remove.
  peer.script(ScriptedReply::json(204, {}));
  EXPECT_TRUE(finished(repository.remove(QStringLiteral("p1"), QStringLiteral("tk"))).isSuccess());
  EXPECT_EQ(peer.requests().last().method, "DELETE");
  EXPECT_EQ(peer.requests().last().path, QStringLiteral("/auth/app-passwords/p1"));
  // Every recorded request, across list, create and remove, carries the session as a Bearer
  // header.
  for (const RecordedRequest& request : peer.requests())
    EXPECT_EQ(request.header("authorization"), "Bearer tk");
}

TEST_F(AppPasswordsApi, RepliesOfTheWrongShapeAreFailuresNotCrashes)
{
  // Items given as an object, an item without an id, and a top-level array each have to yield a
  // failed outcome.
  for (const QByteArray& body : {QByteArray(R"({"items":{}})"), QByteArray(R"({"items":[{"name":"No id"}]})"), QByteArray("[]")}) {
    peer.script(ScriptedReply::json(200, body));
    EXPECT_FALSE(finished(repository.list(QStringLiteral("tk"))).isSuccess()) << body.constData();
  }
  peer.script(ScriptedReply::json(201, R"({"id":"p2","name":"Car"})"));
  EXPECT_FALSE(finished(repository.create(QStringLiteral("Car"), QStringLiteral("tk"))).isSuccess()) << "no password in the answer";
  // The detail text of a refusal becomes the failure message word for word.
  peer.script(ScriptedReply::json(429, R"({"detail":"Too many attempts from this address. Try again in 6 seconds."})"));
  const auto refused = finished(repository.create(QStringLiteral("Car"), QStringLiteral("tk")));
  ASSERT_FALSE(refused.isSuccess());
  EXPECT_EQ(refused.failure()->message, QStringLiteral("Too many attempts from this address. Try again in 6 seconds."));
}

}  // namespace
