// Albums from the files' tags: read on upload, and in the background for songs stored before.
#include "server_fixture.h"

#include "support/encoded_audio.h"
#include "support/event_loop.h"

#include <QJsonArray>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Fixture for album tags. It encodes small tagged MP3 files into a temporary folder shared by the
// suite's tests. It also stores songs straight through app().songs(), so their tags are never read
// on upload.
struct AlbumTags : ServerSuite {
  // Drops the folder of encoded files before the base suite's own teardown.
  static void TearDownTestSuite()
  {
    encoded.reset();
    ServerSuite::TearDownTestSuite();
  }
  // Encodes one file with MP3 encoder arguments plus one -metadata item per key=value string, and
  // returns its bytes; the counter gives each file its own name, and the folder is made on first
  // use.
  static QByteArray taggedMp3(const QStringList& metadata)
  {
    if (!encoded)
      encoded = std::make_unique<QTemporaryDir>();
    QStringList encoder{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")};
    for (const QString& item : metadata)
      encoder << QStringLiteral("-metadata") << item;
    return fileBytes(encodedTone(encoded->path(), QStringLiteral("tagged-%1.mp3").arg(++files), encoder, 2));
  }
  // Finds a song by id among the first hundred items the token's list returns; gives an empty
  // object when it is not there.
  QJsonObject songJson(const QString& id, const QString& token)
  {
    for (const QJsonValue item : http().get(QStringLiteral("/song/list?limit=100"), token).json().value(QStringLiteral("items")).toArray()) {
      if (item[QStringLiteral("id")].toString() == id)
        return item.toObject();
    }
    return {};
  }
  // Creates a song directly in storage with no album fields set, so any album data must come from
  // the background tag reading; returns the new song's id.
  QString storedWithoutTags(const Account& account, const QByteArray& audio, const QString& artist)
  {
    server::NewSong song;
    song.ownerId = account.id;
    song.name = QStringLiteral("Stored before");
    song.artist = artist;
    song.hexCode = QStringLiteral("abcdef");
    song.audio = audio;
    song.audioExtension = QStringLiteral("mp3");
    song.cover = "PNG";
    song.coverExtension = QStringLiteral("png");
    return app().songs().create(song);
  }
  // Shared by the suite's tests until TearDownTestSuite resets it.
  static inline std::unique_ptr<QTemporaryDir> encoded;
  static inline int files = 0;
};

TEST_F(AlbumTags, SongsStoredBeforeGetTheirAlbumInTheBackground)
{
  const Account account = newAccount();
  const QString tagged = storedWithoutTags(
      account,
      taggedMp3({QStringLiteral("album=Sea Songs"), QStringLiteral("album_artist=The Crew"), QStringLiteral("track=3/9"),
                 QStringLiteral("disc=2"), QStringLiteral("date=2019-05-01"), QStringLiteral("genre=Shanty")}),
      QStringLiteral("Some Singer"));
  const QString untagged = storedWithoutTags(account, taggedMp3({}), QStringLiteral("Lone Artist"));
  const QString unreadable = songOf(account, QStringLiteral("Not audio"));

  // Waits until the tagged song has a genre and neither other song is still listed in
  // tags_pending; scalar gives an invalid QVariant when no row matches.
  ASSERT_TRUE(runUntil([&] {
    return !songJson(tagged, account.token).value(QStringLiteral("genre")).isNull() &&
           !app().context().db.scalar(QStringLiteral("SELECT 1 FROM tags_pending WHERE song_id IN (?, ?)"), {untagged, unreadable}).isValid();
  }, 60000));
  const QJsonObject song = songJson(tagged, account.token);
  EXPECT_EQ(song.value(QStringLiteral("album")).toString(), QStringLiteral("Sea Songs"));
  EXPECT_EQ(song.value(QStringLiteral("album_artist")).toString(), QStringLiteral("The Crew"));
  // The tag track=3/9 is read as track 3.
  EXPECT_EQ(song.value(QStringLiteral("track")).toInt(), 3);
  EXPECT_EQ(song.value(QStringLiteral("disc")).toInt(), 2);
  // The year is taken from the full date 2019-05-01.
  EXPECT_EQ(song.value(QStringLiteral("year")).toInt(), 2019);
  EXPECT_EQ(song.value(QStringLiteral("genre")).toString(), QStringLiteral("Shanty"));
  EXPECT_NEAR(double(song.value(QStringLiteral("duration_ms")).toInteger()), 2000, 200);

  const QJsonObject plain = songJson(untagged, account.token);
  // Without tags the album gets the placeholder name, and the album artist falls back to the
  // song's artist.
  EXPECT_EQ(plain.value(QStringLiteral("album")).toString(), QStringLiteral("[Unknown Album]"));
  EXPECT_EQ(plain.value(QStringLiteral("album_artist")).toString(), QStringLiteral("Lone Artist"));
  EXPECT_TRUE(plain.value(QStringLiteral("track")).isNull());
  // A song whose file is not readable audio gets the same placeholder album.
  EXPECT_EQ(songJson(unreadable, account.token).value(QStringLiteral("album")).toString(), QStringLiteral("[Unknown Album]"));
}

TEST_F(AlbumTags, AnAlbumlessSongFollowsItsArtistWhenRenamed)
{
  const Account account = newAccount();
  const QString id = songOf(account, QStringLiteral("Renamed"));
  // Waits until the background reader has handled the new song, so it has an album before the
  // rename.
  ASSERT_TRUE(runUntil([&] {
    return !app().context().db.scalar(QStringLiteral("SELECT 1 FROM tags_pending WHERE song_id = ?"), {id}).isValid();
  }, 60000));
  const QString before = app().context().db.scalar(QStringLiteral("SELECT album_id FROM songs WHERE id = ?"), {id}).toString();
  // Changing the artist moves the album-less song to another album.
  EXPECT_EQ(http().send("PATCH", QStringLiteral("/song/") + id, R"({"artist":"New Name"})", account.token).status, 200);
  const QString after = app().context().db.scalar(QStringLiteral("SELECT album_id FROM songs WHERE id = ?"), {id}).toString();
  // The song had an album before the rename, so the inequality below compares two real albums.
  EXPECT_FALSE(before.isEmpty());
  EXPECT_NE(before, after);
  EXPECT_EQ(songJson(id, account.token).value(QStringLiteral("album_artist")).toString(), QStringLiteral("New Name"));
}

}  // namespace
