// Reading an audio file's tags for the upload form: the cleaning rules, the choice of cover, and
// TagLib on real files of each format.
#include "features/upload/model/audio_tags.h"

#include "support/encoded_audio.h"
#include "support/pending.h"
#include "support/qt_printers.h"
#include "support/tagged_audio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(AudioTagCleaning, DropsNulsAndSurroundingSpaceAndEmptiness)
{
  // Raw and expected tags: NULs are removed even from the middle, surrounding whitespace is
  // trimmed, and a tag left empty becomes nullopt.
  const QList<std::pair<std::optional<QString>, std::optional<QString>>> cases{
      {std::nullopt, std::nullopt},
      {QStringLiteral("Night Tram"), QStringLiteral("Night Tram")},
      {QString::fromUtf8("  Night Tram \0\0 ", 16), QStringLiteral("Night Tram")},
      {QString::fromUtf8("Ni\0ght", 6), QStringLiteral("Night")},
      {QString::fromUtf8(" \0 \n", 4), std::nullopt},
  };
  for (const auto& [raw, cleaned] : cases)
    EXPECT_EQ(cleanTag(raw), cleaned) << raw.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(NameFromFile, CutsTheExtensionUnlessTheOnlyDotComesFirst)
{
  // The extension is cut at the last dot and the rest is trimmed; a name whose only dot is its
  // first character is kept whole.
  const QList<std::pair<QString, QString>> cases{
      {QStringLiteral("song.mp3"), QStringLiteral("song")},
      {QStringLiteral("a.b.flac"), QStringLiteral("a.b")},
      {QStringLiteral(" spaced .ogg"), QStringLiteral("spaced")},
      {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
      {QStringLiteral("plain"), QStringLiteral("plain")},
  };
  for (const auto& [fileName, name] : cases)
    EXPECT_EQ(nameFromFile(fileName), name) << fileName.toStdString();
}

// The embedded pictures and the cover expected from them; no fileName means no cover is chosen.
struct CoverCase {
  const char* name;
  QList<EmbeddedPicture> pictures;
  std::optional<QString> fileName;
  QString mediaType;
};

void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name; }

class CoverChoice : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverChoice, TakesTheFirstJpegPngOrWebpOfAllowedSize)
{
  const std::optional<MemoryPlatformFile> cover = coverFrom(GetParam().pictures);
  ASSERT_EQ(cover.has_value(), GetParam().fileName.has_value());
  if (!cover)
    return;
  EXPECT_EQ(cover->name, *GetParam().fileName);
  EXPECT_EQ(cover->mediaType, GetParam().mediaType);
}

const QByteArray picture = "pixels";
// One byte above five mebibytes, just past the largest picture that is accepted.
const QByteArray tooLarge(5 * 1024 * 1024 + 1, 'x');

// Cases: no picture, an unsupported type, an oversized one, empty data, a JPEG type in other case
// and spelling normalised to image/jpeg and cover.jpg, the first qualifying picture chosen over
// later ones, and a picture exactly at the size limit accepted.
INSTANTIATE_TEST_SUITE_P(
    AudioTags, CoverChoice,
    ::testing::Values(
        CoverCase{"none", {}, std::nullopt, {}},
        CoverCase{"bmp_only", {{QStringLiteral("image/bmp"), picture}}, std::nullopt, {}},
        CoverCase{"jpeg_too_large", {{QStringLiteral("image/jpeg"), tooLarge}}, std::nullopt, {}},
        CoverCase{"empty_png", {{QStringLiteral("image/png"), {}}}, std::nullopt, {}},
        CoverCase{"jpg_spelled_oddly", {{QStringLiteral("Image/JPG"), picture}}, QStringLiteral("cover.jpg"), QStringLiteral("image/jpeg")},
        CoverCase{"first_that_qualifies",
                  {{QStringLiteral("image/bmp"), picture}, {QStringLiteral("image/webp"), picture}, {QStringLiteral("image/png"), picture}},
                  QStringLiteral("cover.webp"), QStringLiteral("image/webp")},
        CoverCase{"largest_allowed", {{QStringLiteral("image/png"), QByteArray(5 * 1024 * 1024, 'x')}}, QStringLiteral("cover.png"),
                  QStringLiteral("image/png")}),
    [](const auto& info) { return std::string(info.param.name); });

// One container format: the file name whose extension selects it and the encoder arguments for the
// tone; flac passes none.
struct TaggedFormat {
  const char* name;
  const char* fileName;
  QStringList encoder;
};

void PrintTo(const TaggedFormat& c, std::ostream* out) { *out << c.name; }

class TaggedFiles : public ::testing::TestWithParam<TaggedFormat> {
protected:
  QTemporaryDir folder;
  // The TagLib-based reader under test, held as the const interface readAudioTags takes.
  std::shared_ptr<const AudioTagReader> reader = std::make_shared<TagLibTagReader>();

  // Encodes a tone with this format's encoder arguments into the temporary folder; an empty path
  // means encoding failed, which each test asserts against.
  QString encoded(const QString& fileName)
  {
    return encodedTone(folder.path(), fileName, GetParam().encoder, 1);
  }
};

TEST_P(TaggedFiles, GiveTheirTitleArtistLyricsAndCover)
{
  const QString path = encoded(QString::fromLatin1(GetParam().fileName));
  ASSERT_FALSE(path.isEmpty());
  const QByteArray png = pngPicture();
  // The trailing spaces on the title check that cleaning is applied to what the reader returns.
  ASSERT_TRUE(writeTags(path, {QStringLiteral("Night Tram  "), QStringLiteral("Mira"), QStringLiteral("la la\nla"), png}));

  // Runs the reading task to completion and takes its result.
  const std::optional<AudioTags> tags = finished(readAudioTags(reader, path));
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->title, QStringLiteral("Night Tram"));
  EXPECT_EQ(tags->artist, QStringLiteral("Mira"));
  EXPECT_EQ(tags->lyrics, QStringLiteral("la la\nla"));
  ASSERT_TRUE(tags->cover);
  EXPECT_EQ(tags->cover->name, QStringLiteral("cover.png"));
  EXPECT_EQ(tags->cover->bytes, png);
}

TEST_P(TaggedFiles, WithoutTagsGiveNothing)
{
  // Same extension as the tagged case, but no tags are written, so the reader returns nullopt
  // rather than empty fields.
  const QString path = encoded(QStringLiteral("plain.") + QString::fromLatin1(GetParam().fileName).section(u'.', -1));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(finished(readAudioTags(reader, path)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    AudioTags, TaggedFiles,
    ::testing::Values(TaggedFormat{"mp3", "tagged.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}},
                      TaggedFormat{"flac", "tagged.flac", {}},
                      TaggedFormat{"vorbis", "tagged.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
                      TaggedFormat{"aac", "tagged.m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioTagReading, FilesInMemoryOrUnreadableGiveNothing)
{
  auto reader = std::make_shared<TagLibTagReader>();
  // No path, as for a file held only in memory, reads nothing; neither does a missing file or one
  // with an audio extension but text content.
  EXPECT_EQ(finished(readAudioTags(reader, std::nullopt)), std::nullopt);
  EXPECT_EQ(finished(readAudioTags(reader, QStringLiteral("/nonexistent/song.mp3"))), std::nullopt);
  QTemporaryDir folder;
  QFile text(folder.filePath(QStringLiteral("notes.mp3")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a song at all");
  text.close();
  EXPECT_EQ(finished(readAudioTags(reader, text.fileName())), std::nullopt);
}

}  // namespace
