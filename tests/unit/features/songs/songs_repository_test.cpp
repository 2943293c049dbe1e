/*
 * Checks the request each SongsRepository call sends to a scripted loopback peer (method, path,
 * query order, body, content type and bearer token) and which replies it accepts. SongsApi points
 * the repository at the peer through DotEnv for each test and resets it afterwards. SongsWire runs
 * one case per operation, each scripting one reply and expecting success. The remaining tests
 * cover unexpected statuses and shapes, escaping of ids in the path, and the message for a server
 * that never answers, with time moved on the virtual clock.
 */
#include "features/songs/repositories/songs_repository.h"

#include "core/constants/dot_env.h"

#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The song object the PATCH cases get back.
const QByteArray songJson = R"({"id":"s1","song_name":"Night Tram","artist":"Mira"})";

struct SongsApi : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  SongsRepository repository{clock};

  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl()); }
  void TearDown() override { DotEnv::reset(); }

  // The most recent request the peer recorded; each call scripts one reply, so this is that call's
  // request.
  const RecordedRequest& last() const { return peer.requests().last(); }
};

using Query = QList<QPair<QString, QString>>;

TEST_F(SongsApi, ListQueryParametersComeInTheirOrderAndOnlyWhenDue)
{
  peer.script(ScriptedReply::json(200, R"({"items":[],"next_cursor":null})"));
  // The search is trimmed, limit 20 comes first, favorites=true is added for the favorites scope,
  // and the cursor goes last, with its slash and plus intact in the decoded query.
  EXPECT_TRUE(finished(repository.getSongs(QStringLiteral("c/2+"), QStringLiteral("  rock  "), SongScope::favorites, QStringLiteral("tk"))).isSuccess());
  EXPECT_EQ(last().path, QStringLiteral("/song/list"));
  EXPECT_EQ(last().query, (Query{{QStringLiteral("limit"), QStringLiteral("20")}, {QStringLiteral("q"), QStringLiteral("rock")},
                                 {QStringLiteral("favorites"), QStringLiteral("true")}, {QStringLiteral("cursor"), QStringLiteral("c/2+")}}));
  EXPECT_EQ(last().header("authorization"), "Bearer tk");
  // A GET with no body carries no content type.
  EXPECT_FALSE(last().hasHeader("content-type"));

  peer.script(ScriptedReply::json(200, R"({"items":[]})"));
  // With no cursor, a blank search and the all scope, only the limit remains.
  EXPECT_TRUE(finished(repository.getSongs(std::nullopt, QStringLiteral("   "), SongScope::all, QStringLiteral("tk"))).isSuccess());
  EXPECT_EQ(last().query, (Query{{QStringLiteral("limit"), QStringLiteral("20")}}));
}

// One operation: how to call it, the reply to script, and the expected method, path, body and
// content type; an empty body or content type means none is sent.
struct WireCase {
  const char* name;
  // Reduces each operation to whether it succeeded, so every case fits one signature.
  std::function<QCoro::Task<bool>(SongsRepository&)> call;
  ScriptedReply reply;
  QByteArray method;
  QString path;
  QByteArray body;
  QByteArray contentType;
};

class SongsWire : public SongsApi, public ::testing::WithParamInterface<WireCase> {};

TEST_P(SongsWire, EachOperationHasItsRequestAndSuccessStatus)
{
  const WireCase& c = GetParam();
  peer.script(c.reply);
  EXPECT_TRUE(finished(c.call(repository)));
  EXPECT_EQ(last().method, c.method);
  EXPECT_EQ(last().path, c.path);
  EXPECT_EQ(last().body, c.body);
  EXPECT_EQ(last().header("content-type"), c.contentType);
  EXPECT_EQ(last().header("authorization"), "Bearer tk");
}

const QString tk = QStringLiteral("tk");
const QString s1 = QStringLiteral("s1");

INSTANTIATE_TEST_SUITE_P(
    Operations, SongsWire,
    ::testing::Values(
        WireCase{"Lyrics", [](auto& r) { return succeeded(r.getLyrics(s1, tk)); },
                 ScriptedReply::json(200, R"({"lyrics":null})"), "GET", QStringLiteral("/song/s1/lyrics"), {}, {}},
        WireCase{"Favourite", [](auto& r) { return succeeded(r.setFavorite(true, s1, tk)); }, ScriptedReply::empty(204),
                 "PUT", QStringLiteral("/song/s1/favorite"), {}, {}},
        WireCase{"Unfavourite", [](auto& r) { return succeeded(r.setFavorite(false, s1, tk)); }, ScriptedReply::empty(204),
                 "DELETE", QStringLiteral("/song/s1/favorite"), {}, {}},
        WireCase{"Share", [](auto& r) { return succeeded(r.shareSong(s1, tk)); },
                 ScriptedReply::json(200, R"({"url":"https://x/s/abc"})"), "POST", QStringLiteral("/song/s1/share"), {}, {}},
        WireCase{"Unshare", [](auto& r) { return succeeded(r.unshareSong(s1, tk)); }, ScriptedReply::empty(204), "DELETE",
                 QStringLiteral("/song/s1/share"), {}, {}},
        WireCase{"UpdateSendsOnlyTheGivenFields",
                 [](auto& r) { return succeeded(r.updateSong(s1, tk, SongChanges{{}, QStringLiteral("New Artist"), {}, {}})); },
                 ScriptedReply::json(200, songJson), "PATCH", QStringLiteral("/song/s1"), R"({"artist":"New Artist"})",
                 "application/json"},
        WireCase{"UpdateKeepsTheFieldOrder",
                 [](auto& r) {
                   // All four fields set, including an empty lyrics string that is still sent,
                   // come out in this fixed order.
                   return succeeded(r.updateSong(s1, tk, SongChanges{QStringLiteral("N"), QStringLiteral("A"),
                                                                     QStringLiteral("ff0000"), QStringLiteral("")}));
                 },
                 ScriptedReply::json(200, songJson), "PATCH", QStringLiteral("/song/s1"),
                 R"({"song_name":"N","artist":"A","hex_code":"ff0000","lyrics":""})", "application/json"},
        WireCase{"Delete", [](auto& r) { return succeeded(r.deleteSong(s1, tk)); }, ScriptedReply::empty(204), "DELETE",
                 QStringLiteral("/song/s1"), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongsApi, AnyOtherStatusThanTheExpectedOneIsAFailure)
{
  // Favouriting expects 204, so a 200 fails even though it has no body.
  peer.script(ScriptedReply::empty(200));
  EXPECT_FALSE(finished(repository.setFavorite(true, s1, tk)).isSuccess());
  // Lyrics must be a string or null; a number fails.
  peer.script(ScriptedReply::json(200, R"({"lyrics":3})"));
  EXPECT_FALSE(finished(repository.getLyrics(s1, tk)).isSuccess());
  // One bad item fails the whole page instead of returning the good ones.
  peer.script(ScriptedReply::json(200, R"({"items":[{"id":"a"},{"id":5}]})"));
  EXPECT_FALSE(finished(repository.getSongs(std::nullopt, {}, SongScope::all, tk)).isSuccess()) << "no partial page";
  peer.script(ScriptedReply::json(200, R"({"lyrics":"la la"})"));
  EXPECT_EQ(*finished(repository.getLyrics(s1, tk)).value(), QStringLiteral("la la"));
}

TEST_F(SongsApi, SongIdsStayOneSegmentOfThePath)
{
  peer.script(ScriptedReply::empty(204));
  // The id's slashes are percent-encoded, so the request stays one segment under /song/.
  EXPECT_TRUE(finished(repository.deleteSong(QStringLiteral("../auth/account"), tk)).isSuccess());
  EXPECT_EQ(last().path, QStringLiteral("/song/..%2Fauth%2Faccount"));
}

TEST_F(SongsApi, SilentServerIsNamedInTheMessage)
{
  peer.script(ScriptedReply::neverAnswer());
  auto pending = start(repository.getSongs(std::nullopt, {}, SongScope::all, tk));
  ASSERT_TRUE(runUntil([&] { return peer.requests().size() == 1; }));
  // Advancing by the client's own time limit makes the unanswered request give up; the message
  // then names the peer's base URL.
  clock.advance(ApiClient::requestTimeLimit);
  ASSERT_TRUE(pending.finish());
  EXPECT_EQ(pending.value().failure()->message,
            QStringLiteral("Cannot reach the server (") + peer.baseUrl() + QStringLiteral("). Check your connection and the server address."));
}

}  // namespace
