/*
 * Tests the playlist records' decoding and the repository's HTTP calls against a scripted server.
 * The records test sets the base address through DotEnv to check how cover paths are joined. The
 * API fixture points that address at the peer before each test and resets it after. Each operation
 * is checked for method, path, JSON body, content type, bearer header and its success status. A
 * wrong status or an undecodable body gives a failed result rather than an exception.
 */
#include "features/playlists/repositories/playlists_repository.h"

#include "core/constants/dot_env.h"
#include "core/failure/errors.h"

#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/scripted_http_peer.h"
#include "support/virtual_clock.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Invalid JSON gives an empty object here, since fromJson returns a null document.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(PlaylistRecords, AreReadByTheirRules)
{
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=http://127.0.0.1:9/"));
  // The text "true" is not the JSON boolean, so isShared stays false; a missing song count reads
  // as 0 and missing covers as empty.
  const PlaylistModel bare = PlaylistModel::fromMap(object(R"({"id":"p","is_shared":"true"})"));
  EXPECT_EQ(bare.songCount, 0);
  EXPECT_TRUE(bare.covers.isEmpty());
  EXPECT_FALSE(bare.isShared) << "only the JSON boolean true";

  const PlaylistModel full = PlaylistModel::fromMap(
      object(R"({"id":"p","name":"Road","song_count":3.0,"covers":["/media/covers/a.png","b"],"is_shared":true,"x":1})"));
  EXPECT_EQ(full.songCount, 3);
  EXPECT_EQ(full.covers, (QStringList{QStringLiteral("http://127.0.0.1:9//media/covers/a.png"), QStringLiteral("http://127.0.0.1:9/b")}))
      << "the base address and the entry, joined as they are";
  EXPECT_TRUE(full.isShared);

  // Each object has one field of the wrong JSON type, including a song whose id is a number and
  // songs given as an object; each must throw ShapeError.
  for (const char* wrong : {R"({"id":5})", R"({"name":[]})", R"({"song_count":"3"})", R"({"covers":"a"})", R"({"covers":[1]})",
                            R"({"id":"p","songs":[{"id":2}]})", R"({"id":"p","songs":{}})"})
    EXPECT_THROW(PlaylistDetail::fromMap(object(wrong)), ShapeError) << wrong;
  // A detail without a songs key has no songs.
  EXPECT_EQ(PlaylistDetail::fromMap(object(R"({"id":"p"})")).songs.size(), 0);
  EXPECT_EQ(songCountText(0), QStringLiteral("0 songs"));
  EXPECT_EQ(songCountText(1), QStringLiteral("1 song"));
  EXPECT_EQ(songCountText(12), QStringLiteral("12 songs"));
  // Cleared so later tests do not inherit this base address.
  DotEnv::reset();
}

struct PlaylistsApi : ::testing::Test {
  ScriptedHttpPeer peer;
  VirtualClock clock;
  PlaylistsRepository repository{clock};

  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + peer.baseUrl()); }
  void TearDown() override { DotEnv::reset(); }
  const RecordedRequest& last() const { return peer.requests().last(); }
};

struct WireCase {
  const char* name;
  // Reduces each repository method's result to success or failure, so one case type can drive
  // every operation.
  std::function<QCoro::Task<bool>(PlaylistsRepository&)> call;
  ScriptedReply reply;
  QByteArray method;
  QString path;
  QByteArray body;
};

class PlaylistsWire : public PlaylistsApi, public ::testing::WithParamInterface<WireCase> {};

TEST_P(PlaylistsWire, EachOperationHasItsRequestAndSuccessStatus)
{
  const WireCase& c = GetParam();
  peer.script(c.reply);
  EXPECT_TRUE(finished(c.call(repository)));
  EXPECT_EQ(last().method, c.method);
  EXPECT_EQ(last().path, c.path);
  EXPECT_EQ(last().body, c.body);
  // The JSON content type is sent only when there is a body.
  EXPECT_EQ(last().header("content-type"), c.body.isEmpty() ? QByteArray() : QByteArray("application/json"));
  EXPECT_EQ(last().header("authorization"), "Bearer tk");
}

const QString tk = QStringLiteral("tk");
const QString p1 = QStringLiteral("p1");
const QByteArray playlistJson = R"({"id":"p1","name":"Road"})";

// The last case shows that ids stay in one path segment: "../songs" goes out as "..%2Fsongs" and
// "a/b?c" as "a%2Fb%3Fc".
INSTANTIATE_TEST_SUITE_P(
    Operations, PlaylistsWire,
    ::testing::Values(
        WireCase{"List", [](auto& r) { return succeeded(r.list(tk)); }, ScriptedReply::json(200, R"({"items":[]})"), "GET",
                 QStringLiteral("/playlists"), {}},
        WireCase{"Get", [](auto& r) { return succeeded(r.get(tk, p1)); }, ScriptedReply::json(200, playlistJson), "GET",
                 QStringLiteral("/playlists/p1"), {}},
        WireCase{"Create", [](auto& r) { return succeeded(r.create(tk, QStringLiteral("Road"))); },
                 ScriptedReply::json(201, playlistJson), "POST", QStringLiteral("/playlists"), R"({"name":"Road"})"},
        WireCase{"Rename", [](auto& r) { return succeeded(r.rename(tk, p1, QStringLiteral("Trip"))); },
                 ScriptedReply::json(200, playlistJson), "PATCH", QStringLiteral("/playlists/p1"), R"({"name":"Trip"})"},
        WireCase{"Delete", [](auto& r) { return succeeded(r.remove(tk, p1)); }, ScriptedReply::empty(204), "DELETE",
                 QStringLiteral("/playlists/p1"), {}},
        WireCase{"AddSong", [](auto& r) { return succeeded(r.addSong(tk, p1, QStringLiteral("s1"))); },
                 ScriptedReply::empty(204), "PUT", QStringLiteral("/playlists/p1/songs/s1"), {}},
        WireCase{"RemoveSong", [](auto& r) { return succeeded(r.removeSong(tk, p1, QStringLiteral("s1"))); },
                 ScriptedReply::empty(204), "DELETE", QStringLiteral("/playlists/p1/songs/s1"), {}},
        WireCase{"Share", [](auto& r) { return succeeded(r.share(tk, p1)); },
                 ScriptedReply::json(200, R"({"url":"https://x/p/abc"})"), "POST", QStringLiteral("/playlists/p1/share"), {}},
        WireCase{"Unshare", [](auto& r) { return succeeded(r.unshare(tk, p1)); }, ScriptedReply::empty(204), "DELETE",
                 QStringLiteral("/playlists/p1/share"), {}},
        WireCase{"IdsStayOneSegment",
                 [](auto& r) { return succeeded(r.removeSong(tk, QStringLiteral("../songs"), QStringLiteral("a/b?c"))); },
                 ScriptedReply::empty(204), "DELETE", QStringLiteral("/playlists/..%2Fsongs/songs/a%2Fb%3Fc"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaylistsApi, AnotherStatusOrABodyThatDoesNotDecodeIsAFailureNotAThrow)
{
  peer.script(ScriptedReply::json(200, playlistJson));
  // Creating requires 201, so a 200 with a valid body still fails.
  EXPECT_FALSE(finished(repository.create(tk, QStringLiteral("Road"))).isSuccess()) << "created is 201";
  // A numeric id fails to decode and comes back as a failed result.
  peer.script(ScriptedReply::json(201, R"({"id":7})"));
  EXPECT_FALSE(finished(repository.create(tk, QStringLiteral("Road"))).isSuccess());
  // A null url fails the share, and a text/plain body fails the list.
  peer.script(ScriptedReply::json(200, R"({"url":null})"));
  EXPECT_FALSE(finished(repository.share(tk, p1)).isSuccess());
  peer.script(ScriptedReply::withType(200, "not json", "text/plain"));
  EXPECT_FALSE(finished(repository.list(tk)).isSuccess());
  peer.script(ScriptedReply::json(200, R"({"url":"https://x/p/abc"})"));
  // On success, share's value is the url string itself.
  EXPECT_EQ(finished(repository.share(tk, p1)).value(), QStringLiteral("https://x/p/abc"));
}

}  // namespace
