/*
 * Exercises the server's public media routes using the first song of the library listing. Audio
 * and cover files are fetched without a token, and HEAD must mirror GET's headers. Byte ranges are
 * checked against a table of edge cases, and paths the server did not make must answer 404. For
 * each test the fixture fetches the song and its whole audio once, and every range reply is
 * compared against those bytes.
 */
#include "server_fixture.h"

#include <QFile>
#include <QJsonArray>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Fields are initialised in declaration order, so song must come before audioPath and audio, which
// both read from it.
struct Media : ServerSuite {
  QJsonObject song = http().get(QStringLiteral("/song/list?limit=1"), demoToken())
                         .json().value(QStringLiteral("items")).toArray().first().toObject();
  QString audioPath = song.value(QStringLiteral("song_url")).toString();
  QByteArray audio = http().get(audioPath).body;
};

TEST_F(Media, AudioAndCoversNeedNoAuthorisationAndCarryTheirTypes)
{
  const ProbeReply whole = http().get(audioPath);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.header("content-type"), "audio/ogg");
  EXPECT_EQ(whole.header("content-length").toLongLong(), whole.body.size());
  EXPECT_TRUE(whole.body.startsWith("OggS"));
  EXPECT_LT(whole.body.size(), 1024 * 1024);

  const ProbeReply cover = http().get(song.value(QStringLiteral("thumbnail_url")).toString());
  EXPECT_EQ(cover.header("content-type"), "image/png");
  EXPECT_TRUE(cover.body.startsWith("\x89PNG"));
}

TEST_F(Media, HeadAnswersLikeGetWithoutTheBody)
{
  const ProbeReply head = http().send("HEAD", audioPath);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-type"), "audio/ogg");
  EXPECT_EQ(head.header("content-length").toLongLong(), audio.size());
  EXPECT_EQ(head.header("accept-ranges"), "bytes");
  EXPECT_TRUE(head.body.isEmpty());
  EXPECT_EQ(http().get(audioPath).body, audio) << "the connection still serves whole replies after a HEAD";
}

struct RangeCase {
  const char* name;
  QByteArray range;
  int status;
  qint64 first;  // of the expected bytes; -1: from the end
  // A length of -1 means everything from first to the end of the file.
  qint64 length;
};

class Ranges : public Media, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Ranges, AreServedSoPlayersCanSeek)
{
  const RangeCase& c = GetParam();
  const ProbeReply reply = http().send("GET", audioPath, {}, {}, {{"Range", c.range}});
  EXPECT_EQ(reply.status, c.status);
  if (c.status == 416) {
    EXPECT_EQ(reply.header("content-range"), "bytes */" + QByteArray::number(audio.size()));
    return;
  }
  // The sentinels are resolved with length first, because a suffix range needs the length to place
  // first. For example, Suffix on a 5000-byte file gives length 500 and first 5000-500 = 4500, and
  // OpenEnded gives first 1000 and length 4000.
  const qint64 length = c.length < 0 ? audio.size() - c.first : c.length;
  const qint64 first = c.first < 0 ? audio.size() - length : c.first;
  EXPECT_EQ(reply.body, audio.mid(first, length));
  // A whole-file 200 reply is compared by its body only.
  if (c.status == 206)
    EXPECT_EQ(reply.header("content-range"), "bytes " + QByteArray::number(first) + '-' +
                                                 QByteArray::number(first + length - 1) + '/' + QByteArray::number(audio.size()));
}

// Numbers too large for 64 bits depend on where they sit. As a first offset the range is refused,
// as a last offset it means the end, and as a suffix it means the whole file. Several ranges, or a
// last before the first, fall back to the whole file with 200.
INSTANTIATE_TEST_SUITE_P(Headers, Ranges,
                         ::testing::Values(RangeCase{"Middle", "bytes=100-199", 206, 100, 100},
                                           RangeCase{"OpenEnded", "bytes=1000-", 206, 1000, -1},
                                           RangeCase{"Suffix", "bytes=-500", 206, -1, 500},
                                           RangeCase{"PastTheEnd", "bytes=99999999-", 416, 0, 0},
                                           RangeCase{"SeveralRangesGetTheWholeFile", "bytes=0-1,5-6", 200, 0, -1},
                                           RangeCase{"FirstTooLargeForANumber", "bytes=99999999999999999999-", 416, 0, 0},
                                           RangeCase{"LastTooLargeForANumberMeansTheEnd", "bytes=0-99999999999999999999", 206, 0, -1},
                                           RangeCase{"LastPastTheEndMeansTheEnd", "bytes=100-99999999", 206, 100, -1},
                                           RangeCase{"SuffixTooLargeForANumberIsTheWholeFile", "bytes=-99999999999999999999", 206, 0, -1},
                                           RangeCase{"LastBeforeFirstIsIgnored", "bytes=5-2", 200, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Media, NamesThatTheServerDidNotMakeAreNotFound)
{
  // These are traversal attempts with encoded slashes and dots, the database file's name, and a
  // cover name of the usual shape that was never stored.
  for (const QString& path : {QStringLiteral("/media/audio/..%2F..%2Forvane.sqlite"), QStringLiteral("/media/audio/orvane.sqlite"),
                              QStringLiteral("/media/covers/0123456789abcdef0123456789abcdef.png"),
                              QStringLiteral("/media/audio/%2E%2E")})
    EXPECT_EQ(http().get(path).status, 404) << path.toStdString();
}

}  // namespace
