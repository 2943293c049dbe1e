/*
 * Tests reading SongModel and SongPage from JSON objects and writing SongModel back, plus the hex
 * colour helpers. SetUp loads PRODUCTION_URL from text so relative media paths resolve against
 * base, and TearDown resets it. fromMap fills defaults for missing fields and throws ShapeError
 * for any field of the wrong type. toMap turns addresses under base back into paths, so a record
 * read back compares equal.
 */
#include "features/songs/model/song_page.h"

#include "core/constants/dot_env.h"
#include "core/failure/errors.h"
#include "core/utils/formatting.h"

#include "support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A record without song_url or thumbnail_url resolves to exactly this address.
const QString base = QStringLiteral("https://music.example.test");

struct SongModelTest : ::testing::Test {
  // Must run before any fromMap, since addresses are resolved against this value.
  void SetUp() override { DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=") + base); }
  void TearDown() override { DotEnv::reset(); }

  // Helper to turn the raw JSON literals of the tests into objects.
  static QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }
};

TEST_F(SongModelTest, ARecordWithOnlyAnIdGetsTheDefaults)
{
  const SongModel song = SongModel::fromMap(object(R"({"id":"s1"})"));
  EXPECT_EQ(song.id, QStringLiteral("s1"));
  EXPECT_EQ(song.songName, QString());
  EXPECT_EQ(song.artist, QString());
  // A missing hex_code gives the grey 9e9e9e, fully opaque.
  EXPECT_EQ(song.hexCode(), QStringLiteral("9e9e9e"));
  EXPECT_EQ(song.color.alpha(), 255);
  EXPECT_EQ(song.songUrl, base);
  EXPECT_EQ(song.thumbnailUrl, base);
  // A missing created_at reads as the epoch.
  EXPECT_EQ(song.createdAt.toMSecsSinceEpoch(), 0);
  EXPECT_EQ(song.waveform, std::nullopt);
  EXPECT_FALSE(song.isFavorite || song.isOwner || song.hasLyrics || song.isShared);
}

struct ColourCase {
  const char* code;
  const char* hex;
};

class ColourCodes : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourCodes, AreReadAsOpaqueRedGreenBlue)
{
  const QColor colour = colorFromHex(QString::fromLatin1(GetParam().code));
  EXPECT_EQ(colour.alpha(), 255);
  EXPECT_EQ(colorToHex(colour), QString::fromLatin1(GetParam().hex));
}

// Digits are read in any case and written lowercase. A "#" or "0x" prefix, an empty code and
// non-hex text all give the default 9e9e9e. Eight digits drop the leading alpha pair, so 80ff0000
// becomes opaque ff0000. A short code such as 12 is padded to 000012.
INSTANTIATE_TEST_SUITE_P(Codes, ColourCodes,
                         ::testing::Values(ColourCase{"ff0000", "ff0000"}, ColourCase{"4FACFE", "4facfe"},
                                           ColourCase{"4facfe", "4facfe"}, ColourCase{"#4facfe", "9e9e9e"},
                                           ColourCase{"0x4facfe", "9e9e9e"}, ColourCase{"80ff0000", "ff0000"},
                                           ColourCase{"12", "000012"}, ColourCase{"", "9e9e9e"},
                                           ColourCase{"zzz", "9e9e9e"}));

TEST_F(SongModelTest, FlagsAreTrueOnlyForTheJsonBooleanTrue)
{
  // Only a JSON true sets a flag: the string "true", the number 1 and null all read as false.
  const SongModel song =
      SongModel::fromMap(object(R"({"id":"s","is_favorite":"true","is_owner":1,"has_lyrics":true,"is_shared":null})"));
  EXPECT_FALSE(song.isFavorite);
  EXPECT_FALSE(song.isOwner);
  EXPECT_TRUE(song.hasLyrics);
  EXPECT_FALSE(song.isShared);
}

TEST_F(SongModelTest, WrongTypesRejectTheWholeRecord)
{
  // One wrongly typed field, even a single string inside the waveform array, rejects the whole
  // record.
  for (const char* json : {R"({"id":7})", R"({"id":"s","song_name":true})", R"({"id":"s","hex_code":123456})",
                           R"({"id":"s","waveform":"0.5"})", R"({"id":"s","waveform":[0.1,"x"]})",
                           R"({"id":"s","created_at":5})", R"({"id":"s","loudness_lufs":"-9"})",
                           R"({"id":"s","sample_peak":[1]})"})
    EXPECT_THROW(SongModel::fromMap(object(json)), ShapeError) << json;
}

TEST_F(SongModelTest, TheMapFormIsRelativeAgainAndReadsBackTheSame)
{
  const SongModel song = SongModel::fromMap(object(
      R"({"id":"s1","song_url":"/media/audio/a.ogg","thumbnail_url":"/media/covers/a.png","artist":"Mira",)"
      R"("song_name":"Night Tram","hex_code":"26C6DA","created_at":"2024-03-05T17:09:42.123Z",)"
      R"("waveform":[0.25,1],"is_favorite":true,"is_owner":false,"has_lyrics":true,"is_shared":false})"));
  EXPECT_EQ(song.songUrl, base + QStringLiteral("/media/audio/a.ogg"));
  // A UTC "Z" timestamp is held in local time after reading.
  EXPECT_EQ(song.createdAt.timeSpec(), Qt::LocalTime);

  // Written back, the media paths lose the base again, the colour is lowercase and the time is UTC
  // with milliseconds.
  const QByteArray map = encodeJsonObject(song.toMap());
  EXPECT_EQ(map, R"({"id":"s1","song_url":"/media/audio/a.ogg","thumbnail_url":"/media/covers/a.png",)"
                 R"("artist":"Mira","song_name":"Night Tram","hex_code":"26c6da","created_at":"2024-03-05T17:09:42.123Z",)"
                 R"("waveform":[0.25,1],"is_favorite":true,"is_owner":false,"has_lyrics":true,"is_shared":false})");
  // Reading the written map yields the same addresses, time and waveform.
  const SongModel again = SongModel::fromMap(QJsonDocument::fromJson(map).object());
  EXPECT_EQ(again.songUrl, song.songUrl);
  EXPECT_EQ(again.thumbnailUrl, song.thumbnailUrl);
  EXPECT_EQ(again.createdAt, song.createdAt);
  EXPECT_EQ(again.waveform, song.waveform);
}

TEST_F(SongModelTest, MeasurementsTravelWithTheSongOnlyWhenTheServerMadeThem)
{
  const SongModel measured = SongModel::fromMap(object(R"({"id":"s","loudness_lufs":-9.5,"sample_peak":0.75})"));
  EXPECT_EQ(measured.loudnessLufs, -9.5);
  EXPECT_EQ(measured.samplePeak, 0.75);
  const QJsonObject sent = objectOf(measured.toMap());
  EXPECT_EQ(sent.value(QStringLiteral("loudness_lufs")).toDouble(), -9.5);
  EXPECT_EQ(sent.value(QStringLiteral("sample_peak")).toDouble(), 0.75);

  const SongModel unmeasured = SongModel::fromMap(object(R"({"id":"s","loudness_lufs":null})"));
  EXPECT_EQ(unmeasured.loudnessLufs, std::nullopt);
  // 12 keys: id, two addresses, artist, name, colour, time, waveform and the four flags. A null
  // loudness leaves out both measurement keys.
  EXPECT_EQ(unmeasured.toMap().size(), 12) << "the form of songs saved before measurements stays as it was";
}

// A song of another server (played before signing in here, say) is kept whole, and read back as
// it was at the next start: it belongs to its own server, not to this one.
TEST_F(SongModelTest, AddressesFromAnotherServerStayAsTheyAreBothWays)
{
  // Both addresses point outside base, so toMap has no prefix to strip.
  SongModel song;
  song.songUrl = QStringLiteral("https://elsewhere.test/a.ogg");
  song.thumbnailUrl = QStringLiteral("http://127.0.0.1:8080/covers/a.png");
  const QJsonObject stored = objectOf(song.toMap());
  // Only addresses under base become paths; this one is written as it was.
  EXPECT_EQ(stored.value(QStringLiteral("song_url")).toString(), QStringLiteral("https://elsewhere.test/a.ogg"));
  const SongModel again = SongModel::fromMap(stored);
  EXPECT_EQ(again.songUrl, song.songUrl);
  EXPECT_EQ(again.thumbnailUrl, song.thumbnailUrl);
}

TEST_F(SongModelTest, APageIsReadWholeOrNotAtAll)
{
  const SongPage page = SongPage::fromMap(object(R"({"items":[{"id":"a"},{"id":"b"}],"next_cursor":"c2"})"));
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[1].id, QStringLiteral("b"));
  EXPECT_EQ(page.nextCursor, QStringLiteral("c2"));
  // A page without next_cursor has no next page.
  EXPECT_EQ(SongPage::fromMap(object(R"({"items":[]})")).nextCursor, std::nullopt);

  // A missing or non-array items, any bad item and a non-string cursor all throw rather than give
  // a partial page.
  for (const char* json : {R"({})", R"({"items":{}})", R"({"items":[{"id":"a"},{"id":2}]})", R"({"items":[3]})",
                           R"({"items":[],"next_cursor":5})"})
    EXPECT_THROW(SongPage::fromMap(object(json)), ShapeError) << json;
}

}  // namespace
