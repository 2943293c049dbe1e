// The OpenSubsonic API under /rest/, as the apps that speak it use it: sign-in with app passwords,
// the envelope in JSON and XML, browsing, media, favourites, plays, playlists and the play queue,
// on the same library the app's routes show.
#include "server_fixture.h"

#include "demo/demo_seeder.h"
#include "support/server_log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Percent-encodes everything but letters, digits and -._~, so addresses with @ or + and passwords
// with hyphens pass as query values.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

struct Subsonic : ServerSuite {
  // A new app password of the account, as the create route answers it.
  static QJsonObject newAppPassword(const QString& token, const QString& name = QStringLiteral("Phone"))
  {
    // The create route answers 201 with the secret in "password", the only time it is shown.
    const ProbeReply made = http().postJson(QStringLiteral("/auth/app-passwords"), {{QStringLiteral("name"), name}}, token);
    EXPECT_EQ(made.status, 201) << made.body.toStdString();
    return made.json();
  }
  // Token sign-in parameters: md5 of the password and a salt, as most apps send.
  static QString tokenAuth(const QString& username, const QString& password, const QString& salt = QStringLiteral("c19b2d"))
  {
    // The token is the lower-case hex md5 of the password followed by the salt; for salt c19b2d
    // the digest is taken over the password with "c19b2d" appended.
    const QByteArray token = QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Md5).toHex();
    // c=tests is the client name that getPlayQueue later reports as changedBy.
    return QStringLiteral("u=%1&t=%2&s=%3&v=1.16.1&c=tests").arg(encoded(username), QString::fromLatin1(token), salt);
  }
  // A song of the account with stand-in audio and the cover given, to store directly.
  static server::NewSong standInSong(const Account& account, const QString& name, const QString& artist, const QByteArray& cover)
  {
    // The song carries four bytes of audio with an ogg extension, the given bytes as a png cover
    // and a fixed colour, and is stored through songs().create with no upload.
    server::NewSong song;
    song.ownerId = account.id;
    song.name = name;
    song.artist = artist;
    song.hexCode = QStringLiteral("abcdef");
    song.audio = "OggS";
    song.audioExtension = QStringLiteral("ogg");
    song.cover = cover;
    song.coverExtension = QStringLiteral("png");
    return song;
  }
  // The "subsonic-response" of a method, asked in JSON.
  static QJsonObject call(const QString& method, const QString& auth, const QString& query = {})
  {
    // Method, sign-in and f=json come first; a non-empty query is joined after one more &. A
    // status other than 200 is recorded, but the body is still read.
    const ProbeReply reply = http().get(QStringLiteral("/rest/%1?%2&f=json%3").arg(method, auth, query.isEmpty() ? QString() : u'&' + query));
    EXPECT_EQ(reply.status, 200) << qPrintable(method);
    // Callers read status, error and each method's payload straight from this inner object.
    return reply.json().value(QStringLiteral("subsonic-response")).toObject();
  }
  QJsonObject rest(const QString& method, const QString& query = {}) const { return call(method, demoAuth, query); }
  // Gives -1 when the envelope has no error code, as a successful one has none.
  static int errorCode(const QJsonObject& response) { return response[QStringLiteral("error")][QStringLiteral("code")].toInt(-1); }
  static bool ok(const QJsonObject& response) { return response[QStringLiteral("status")].toString() == QStringLiteral("ok"); }

  // The demo account's app password, made by the first test that needs it.
  QString demoAppPassword()
  {
    // demoPassword is static, so the first test object to be built creates the password and later
    // ones reuse it; TearDownTestSuite clears it, so a later suite makes its own.
    if (demoPassword.isEmpty())
      demoPassword = newAppPassword(demoToken()).value(QStringLiteral("password")).toString();
    return demoPassword;
  }
  QJsonArray albumList(const QString& query) const
  {
    return rest(QStringLiteral("getAlbumList2"), query)[QStringLiteral("albumList2")][QStringLiteral("album")].toArray();
  }
  QJsonObject albumNamed(const QString& name) const
  {
    // Lists up to 500 albums by name and returns the first exact match, or an empty object when
    // none matches.
    for (const QJsonValue album : albumList(QStringLiteral("type=alphabeticalByName&size=500"))) {
      if (album[QStringLiteral("name")].toString() == name)
        return album.toObject();
    }
    return {};
  }
  static QStringList ids(const QJsonArray& items)
  {
    QStringList found;
    for (const QJsonValue item : items)
      found << item[QStringLiteral("id")].toString();
    return found;
  }

  static void TearDownTestSuite()
  {
    demoPassword.clear();
    ServerSuite::TearDownTestSuite();
  }
  // One value for every test object of this fixture and of SubsonicOwnLibrary.
  static inline QString demoPassword;
  // Computed in each test object's constructor, so even a test that never calls rest() makes sure
  // the demo app password exists.
  const QString demoAuth = tokenAuth(server::demoEmail, demoAppPassword());
};

TEST_F(Subsonic, AppPasswordsAreMadeListedShownOnceAndDeletedByTheirAccountOnly)
{
  const Account account = newAccount();
  // A name with runs of spaces comes back trimmed, with single spaces inside.
  const QJsonObject made = newAppPassword(account.token, QStringLiteral("  Car   stereo "));
  const QString password = made.value(QStringLiteral("password")).toString();
  // Five groups of four joined by hyphens, from lower-case letters and the digits 2 to 9, leaving
  // out i, l, o, 0 and 1.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-hj-km-np-z2-9]{4}(-[a-hj-km-np-z2-9]{4}){4}$")).match(password).hasMatch())
      << qPrintable(password);
  EXPECT_EQ(made.value(QStringLiteral("name")).toString(), QStringLiteral("Car stereo"));
  EXPECT_NE(newAppPassword(account.token).value(QStringLiteral("password")).toString(), password);

  const QJsonArray listed = http().get(QStringLiteral("/auth/app-passwords"), account.token).json().value(QStringLiteral("items")).toArray();
  ASSERT_EQ(listed.size(), 2);
  // The listing shows the two passwords without their secrets.
  EXPECT_FALSE(listed[0].toObject().contains(QStringLiteral("password"))) << "shown once, when made";
  EXPECT_TRUE(listed[0][QStringLiteral("last_used_at")].isNull());
  // A successful ping with the password stamps its last use, which the listing then shows.
  EXPECT_TRUE(ok(call(QStringLiteral("ping"), tokenAuth(account.email, password))));
  const QJsonArray used = http().get(QStringLiteral("/auth/app-passwords"), account.token).json().value(QStringLiteral("items")).toArray();
  EXPECT_FALSE(used[0][QStringLiteral("last_used_at")].isNull());

  // Stored sealed, under a key only the server's user can read.
  EXPECT_FALSE(app().context().db.scalar(QStringLiteral("SELECT 1 FROM app_passwords WHERE sealed_secret LIKE ? OR name LIKE ?"),
                                         {u'%' + password + u'%', u'%' + password + u'%'}).isValid());
  // With the owner and user read and write bits masked out, nothing may be left: no group, other
  // or execute bit on the key file.
  EXPECT_EQ(QFileInfo(dataFolder() + QStringLiteral("/app-passwords.key")).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner |
                                                                                              QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions());

  const QString id = made.value(QStringLiteral("id")).toString();
  const Account stranger = newAccount();
  // Another account's delete gets 404 rather than 403; without a token it is 401.
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/auth/app-passwords/") + id, {}, stranger.token).status, 404);
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/auth/app-passwords/") + id, {}).status, 401);
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/auth/app-passwords/") + id, {}, account.token).status, 204);
  // Once deleted, the same secret gives error 40.
  EXPECT_EQ(errorCode(call(QStringLiteral("ping"), tokenAuth(account.email, password))), 40) << "revoked";
  // A name of only a space is empty once trimmed, so it is refused.
  EXPECT_EQ(http().postJson(QStringLiteral("/auth/app-passwords"), {{QStringLiteral("name"), QStringLiteral(" ")}}, account.token).status, 422);
}

TEST_F(Subsonic, EveryWayOfSigningInTakesAppPasswordsAndNeverTheAccountPassword)
{
  const Account account = newAccount();
  const QString password = newAppPassword(account.token).value(QStringLiteral("password")).toString();
  const QString user = encoded(account.email);
  struct Case {
    const char* name;
    QString auth;
    int error;  // -1: accepted
  };
  // Covers each way of signing in: salted token (also in upper-case hex), p in plain text or as
  // enc: hex, and apiKey. The "wrong salt" case swaps the sent salt but keeps a token made with
  // c19b2d, so the md5 no longer matches.
  const Case cases[] = {
      {"token", tokenAuth(account.email, password), -1},
      {"token in upper-case hex", QStringLiteral("u=%1&s=abc&t=%2").arg(user, QString::fromLatin1(QCryptographicHash::hash((password + QStringLiteral("abc")).toUtf8(), QCryptographicHash::Md5).toHex().toUpper())), -1},
      {"plain password", QStringLiteral("u=%1&p=%2").arg(user, password), -1},
      {"hex password", QStringLiteral("u=%1&p=enc:%2").arg(user, QString::fromLatin1(password.toUtf8().toHex())), -1},
      {"api key", QStringLiteral("apiKey=") + password, -1},
      {"account password", QStringLiteral("u=%1&p=%2").arg(user, encoded(account.password)), 40},
      {"account password as token", tokenAuth(account.email, account.password), 40},
      {"wrong salt", tokenAuth(account.email, password).replace(QStringLiteral("s=c19b2d"), QStringLiteral("s=other")), 40},
      {"unknown user", tokenAuth(QStringLiteral("nobody@example.test"), password), 40},
      {"unknown api key", QStringLiteral("apiKey=aaaa-bbbb-cccc-dddd-eeee"), 44},
      {"api key and user", QStringLiteral("apiKey=%1&u=%2").arg(password, user), 43},
      {"no user", QStringLiteral("p=") + password, 10},
      {"no password", QStringLiteral("u=") + user, 10},
  };
  for (const Case& c : cases) {
    const QJsonObject response = call(QStringLiteral("ping"), c.auth);
    // -1 marks the cases that must succeed; the others must fail with the given code.
    if (c.error < 0)
      EXPECT_TRUE(ok(response)) << c.name;
    else
      EXPECT_EQ(errorCode(response), c.error) << c.name;
  }
}

TEST_F(Subsonic, WrongPasswordsCountLikeWrongSignInsForTheSourceAndTheAccount)
{
  // Collects the server's log for this test, which ServerLog::contains and ServerLog::count read.
  ServerLog log;
  const Account account = newAccount();
  const QString password = newAppPassword(account.token).value(QStringLiteral("password")).toString();
  const HttpProbe guesser(app().baseUrl(), QHostAddress(QStringLiteral("127.0.0.7")));
  const auto pingFrom = [&](const HttpProbe& probe, const QString& secret) {
    return probe.get(QStringLiteral("/rest/ping.view?f=json&") + tokenAuth(account.email, secret)).json()
        .value(QStringLiteral("subsonic-response")).toObject();
  };
  // Five wrong guesses from that source, each refused with 40.
  for (int guess = 0; guess < 5; ++guess)
    EXPECT_EQ(errorCode(pingFrom(guesser, QStringLiteral("guess-%1").arg(guess))), 40);
  // The sixth try, now with the right password, is still refused because the source is locked.
  const QJsonObject locked = pingFrom(guesser, password);
  EXPECT_EQ(errorCode(locked), 40) << "the right password is refused while the source is locked";
  EXPECT_TRUE(locked[QStringLiteral("error")][QStringLiteral("message")].toString().startsWith(QStringLiteral("Too many failed sign-ins")));
  // The same source signing in to the app with the account's own password gets 429, so both routes
  // share one count.
  const ProbeReply signIn = guesser.postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), account.email},
                                                                             {QStringLiteral("password"), account.password}});
  EXPECT_EQ(signIn.status, 429) << "the same lock as the app's sign-in";
  EXPECT_TRUE(ok(pingFrom(http(), password))) << "other sources are not locked out";
  // Moves the server's clock 16 minutes (960 s) on, past the lock, after which the same source
  // gets in.
  advanceServerClock(16 * 60);
  EXPECT_TRUE(ok(pingFrom(guesser, password)));
  EXPECT_FALSE(ServerLog::contains(password)) << "no secret reaches the log";
}

TEST_F(Subsonic, UsesAreWrittenOnceAMinuteAndAWriteThatFailsFailsNoRequest)
{
  ServerLog log;
  const Account account = newAccount();
  const QJsonObject made = newAppPassword(account.token);
  const QString auth = tokenAuth(account.email, made.value(QStringLiteral("password")).toString());
  // The exact log line expected when storing a use fails, naming the password's id.
  const QString notStored = QStringLiteral("The last use of app password %1 was not stored").arg(made.value(QStringLiteral("id")).toString());
  const auto lastUsed = [&] {
    return http().get(QStringLiteral("/auth/app-passwords"), account.token).json().value(QStringLiteral("items"))[0]
        [QStringLiteral("last_used_at")].toString();
  };
  // The first use is stored, giving the stamp that later checks compare against.
  ASSERT_TRUE(ok(call(QStringLiteral("ping"), auth)));
  const QString firstUse = lastUsed();
  ASSERT_FALSE(firstUse.isEmpty());

  // Without its column, every write of a use fails.
  server::Database& db = app().context().db;
  // Renamed back further down; between the two, uses still succeed but none can be stored.
  db.run(QStringLiteral("ALTER TABLE app_passwords RENAME COLUMN last_used_at TO last_used_away"));
  // 30 s after the first use, still inside the minute, no write is tried, so nothing is logged.
  advanceServerClock(30);
  EXPECT_TRUE(ok(call(QStringLiteral("ping"), auth)));
  EXPECT_FALSE(ServerLog::contains(notStored)) << "nothing is written within the minute";
  // At 30 + 31 = 61 s the minute is over, a write is tried and fails; the ping still succeeds and
  // one failure line is logged.
  advanceServerClock(31);
  EXPECT_TRUE(ok(call(QStringLiteral("ping"), auth))) << "a write that fails is left";
  EXPECT_EQ(ServerLog::count(notStored), 1);
  db.run(QStringLiteral("ALTER TABLE app_passwords RENAME COLUMN last_used_away TO last_used_at"));

  // The failed write counts as the minute's write, so this ping stores nothing and last_used_at
  // keeps the first stamp.
  EXPECT_TRUE(ok(call(QStringLiteral("ping"), auth)));
  EXPECT_EQ(lastUsed(), firstUse) << "not asked again within the minute after the failed write";
  // Sixty seconds more (121 s in all) open the next write, which succeeds; the stamps are compared
  // as text, which follows time order while both use the same fixed-width format.
  advanceServerClock(60);
  EXPECT_TRUE(ok(call(QStringLiteral("ping"), auth)));
  EXPECT_GT(lastUsed(), firstUse);
}

TEST_F(Subsonic, TheEnvelopeComesInJsonAndXmlByGetAndPostWithAndWithoutView)
{
  // The envelope of a successful ping has exactly these five keys.
  const QJsonObject pong = rest(QStringLiteral("ping"));
  EXPECT_EQ(pong, (QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("version"), QStringLiteral("1.16.1")},
                               {QStringLiteral("type"), QStringLiteral("orvane")}, {QStringLiteral("serverVersion"), QStringLiteral("1.0")},
                               {QStringLiteral("openSubsonic"), true}}));
  // Sign-in and format go in a form body of a POST, and the .view suffix is accepted.
  const ProbeReply posted = http().send("POST", QStringLiteral("/rest/getLicense.view"), (demoAuth + QStringLiteral("&f=json")).toUtf8(), {},
                                        {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_TRUE(posted.json()[QStringLiteral("subsonic-response")][QStringLiteral("license")][QStringLiteral("valid")].toBool());

  // Without f the answer is XML; an unknown id gives a failed envelope with error code 70.
  const ProbeReply xml = http().get(QStringLiteral("/rest/getAlbum?id=nothing-here&") + demoAuth);
  EXPECT_TRUE(xml.header("content-type").startsWith("text/xml"));
  QXmlStreamReader reader(xml.body);
  ASSERT_TRUE(reader.readNextStartElement());
  EXPECT_EQ(reader.name(), QStringLiteral("subsonic-response"));
  EXPECT_EQ(reader.namespaceUri(), QStringLiteral("http://subsonic.org/restapi"));
  EXPECT_EQ(reader.attributes().value(QStringLiteral("status")), QStringLiteral("failed"));
  EXPECT_EQ(reader.attributes().value(QStringLiteral("openSubsonic")), QStringLiteral("true"));
  ASSERT_TRUE(reader.readNextStartElement());
  EXPECT_EQ(reader.name(), QStringLiteral("error"));
  EXPECT_EQ(reader.attributes().value(QStringLiteral("code")), QStringLiteral("70"));

  // Extensions are listed to anyone; only what is built.
  const QJsonArray extensions = http().get(QStringLiteral("/rest/getOpenSubsonicExtensions?f=json")).json()
      [QStringLiteral("subsonic-response")][QStringLiteral("openSubsonicExtensions")].toArray();
  // Listed without any sign-in; the names must be exactly these three, in this order.
  QStringList names;
  for (const QJsonValue extension : extensions)
    names << extension[QStringLiteral("name")].toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("apiKeyAuthentication"), QStringLiteral("formPost"), QStringLiteral("songLyrics")}));
  // An unknown method gives 70; getAlbum without its id gives 10.
  EXPECT_EQ(errorCode(rest(QStringLiteral("getTranscodeDecision"))), 70) << "an unknown method";
  EXPECT_EQ(errorCode(rest(QStringLiteral("getAlbum"))), 10);

  // The demo account can stream but is no admin; asking for another user's name gives 50.
  const QJsonObject user = rest(QStringLiteral("getUser"), QStringLiteral("username=") + encoded(server::demoEmail))[QStringLiteral("user")].toObject();
  EXPECT_EQ(user[QStringLiteral("username")].toString(), server::demoEmail);
  EXPECT_FALSE(user[QStringLiteral("adminRole")].toBool());
  EXPECT_TRUE(user[QStringLiteral("streamRole")].toBool());
  EXPECT_EQ(errorCode(rest(QStringLiteral("getUser"), QStringLiteral("username=someone@example.test"))), 50);
}

TEST_F(Subsonic, ArtistsAlbumsAndSongsComeFromTheTags)
{
  const QJsonObject artists = rest(QStringLiteral("getArtists"))[QStringLiteral("artists")].toObject();
  // Articles in this list are dropped when filing, so "The Lanterns" is filed under L.
  EXPECT_EQ(artists[QStringLiteral("ignoredArticles")].toString(), QStringLiteral("The A"));
  // Letter of the index mapped to the artist names filed under it.
  QMap<QString, QStringList> index;
  for (const QJsonValue letter : artists[QStringLiteral("index")].toArray()) {
    for (const QJsonValue artist : letter[QStringLiteral("artist")].toArray())
      index[letter[QStringLiteral("name")].toString()] << artist[QStringLiteral("name")].toString();
  }
  EXPECT_EQ(index.value(QStringLiteral("L")), QStringList{QStringLiteral("The Lanterns")}) << "filed without its article";
  EXPECT_EQ(index.value(QStringLiteral("N")), QStringList{QStringLiteral("Northbound")});
  // getIndexes gives the same index array as getArtists.
  EXPECT_EQ(rest(QStringLiteral("getIndexes"))[QStringLiteral("indexes")][QStringLiteral("index")].toArray(),
            artists[QStringLiteral("index")].toArray());

  const QJsonObject harbour = albumNamed(QStringLiteral("Harbour Lights"));
  ASSERT_FALSE(harbour.isEmpty());
  EXPECT_EQ(harbour[QStringLiteral("artist")].toString(), QStringLiteral("The Lanterns"));
  // The album's duration is in whole seconds, not the milliseconds of the app's song object.
  EXPECT_EQ(harbour[QStringLiteral("songCount")].toInt(), 2);
  EXPECT_EQ(harbour[QStringLiteral("duration")].toInt(), 42);
  EXPECT_EQ(harbour[QStringLiteral("year")].toInt(), 2023);

  // The artist reached through the album's artistId has that album alone.
  const QJsonObject artist = rest(QStringLiteral("getArtist"), QStringLiteral("id=") + harbour[QStringLiteral("artistId")].toString())[QStringLiteral("artist")].toObject();
  EXPECT_EQ(artist[QStringLiteral("name")].toString(), QStringLiteral("The Lanterns"));
  EXPECT_EQ(ids(artist[QStringLiteral("album")].toArray()), QStringList{harbour[QStringLiteral("id")].toString()});

  const QJsonObject album = rest(QStringLiteral("getAlbum"), QStringLiteral("id=") + harbour[QStringLiteral("id")].toString())[QStringLiteral("album")].toObject();
  const QJsonArray songs = album[QStringLiteral("song")].toArray();
  ASSERT_EQ(songs.size(), 2);
  EXPECT_EQ(songs[0][QStringLiteral("title")].toString(), QStringLiteral("Harbour Lights")) << "in track order";
  EXPECT_EQ(songs[1][QStringLiteral("title")].toString(), QStringLiteral("Copper Morning"));
  EXPECT_EQ(songs[1][QStringLiteral("track")].toInt(), 2);
  EXPECT_EQ(songs[0][QStringLiteral("suffix")].toString(), QStringLiteral("ogg"));
  EXPECT_EQ(songs[0][QStringLiteral("contentType")].toString(), QStringLiteral("audio/ogg"));
  // Each song points back to its album's id.
  EXPECT_EQ(songs[0][QStringLiteral("albumId")], harbour[QStringLiteral("id")]);

  const QString songId = songs[0][QStringLiteral("id")].toString();
  // getSong gives the same object, field for field, as the album's entry.
  EXPECT_EQ(rest(QStringLiteral("getSong"), QStringLiteral("id=") + songId)[QStringLiteral("song")].toObject(), songs[0].toObject());
  // Folder-based apps: artist, then albums, then songs.
  const QJsonObject byFolder = rest(QStringLiteral("getMusicDirectory"), QStringLiteral("id=") + harbour[QStringLiteral("artistId")].toString())[QStringLiteral("directory")].toObject();
  const QJsonArray children = byFolder[QStringLiteral("child")].toArray();
  // The artist's folder has one child, the album as a folder, and that folder lists the same song
  // ids as getAlbum.
  ASSERT_EQ(children.size(), 1);
  EXPECT_TRUE(children[0][QStringLiteral("isDir")].toBool());
  EXPECT_EQ(ids(rest(QStringLiteral("getMusicDirectory"), QStringLiteral("id=") + children[0][QStringLiteral("id")].toString())
                    [QStringLiteral("directory")][QStringLiteral("child")].toArray()),
            ids(songs));

  // An id that matches nothing gives 70 from each of the four lookups.
  for (const char* method : {"getSong", "getAlbum", "getArtist", "getMusicDirectory"})
    EXPECT_EQ(errorCode(rest(QString::fromLatin1(method), QStringLiteral("id=al-000000"))), 70) << method;

  const QJsonArray genres = rest(QStringLiteral("getGenres"))[QStringLiteral("genres")][QStringLiteral("genre")].toArray();
  ASSERT_FALSE(genres.isEmpty());
  // The first genre listed is Electronic, with two songs on one album.
  EXPECT_EQ(genres[0].toObject(), (QJsonObject{{QStringLiteral("value"), QStringLiteral("Electronic")}, {QStringLiteral("songCount"), 2},
                                               {QStringLiteral("albumCount"), 1}}));
  // A lower-case genre finds the songs tagged in another case.
  const QJsonArray folk = rest(QStringLiteral("getSongsByGenre"), QStringLiteral("genre=folk"))[QStringLiteral("songsByGenre")][QStringLiteral("song")].toArray();
  EXPECT_EQ(folk.size(), 2);
  // Three are asked for but the genre has two, so two come back, each of that genre.
  const QJsonArray random = rest(QStringLiteral("getRandomSongs"), QStringLiteral("size=3&genre=Pop"))[QStringLiteral("randomSongs")][QStringLiteral("song")].toArray();
  ASSERT_EQ(random.size(), 2);
  for (const QJsonValue song : random)
    EXPECT_EQ(song[QStringLiteral("genre")].toString(), QStringLiteral("Pop"));
}

TEST_F(Subsonic, AlbumListsComeInEveryOrder)
{
  struct Case {
    const char* query;
    QStringList firstNames;
  };
  // Only each list's first names are checked: by artist, "The Lanterns" files as Lanterns after
  // Glasshouse's artist; byYear with the years swapped gives the newer album first; offset=3 skips
  // three albums.
  const Case cases[] = {
      {"type=alphabeticalByName&size=2", {QStringLiteral("Glasshouse"), QStringLiteral("Harbour Lights")}},
      {"type=alphabeticalByArtist&size=2", {QStringLiteral("Glasshouse"), QStringLiteral("Night Tram")}},
      {"type=byYear&fromYear=2022&toYear=2023", {QStringLiteral("Low Tide"), QStringLiteral("Harbour Lights")}},
      {"type=byYear&fromYear=2023&toYear=2022", {QStringLiteral("Harbour Lights"), QStringLiteral("Low Tide")}},
      {"type=byGenre&genre=Pop", {QStringLiteral("Night Tram")}},
      {"type=alphabeticalByName&size=2&offset=3", {QStringLiteral("Night Tram")}},
  };
  for (const Case& c : cases) {
    QStringList names;
    for (const QJsonValue album : albumList(QString::fromLatin1(c.query)))
      names << album[QStringLiteral("name")].toString();
    EXPECT_EQ(names.mid(0, c.firstNames.size()), c.firstNames) << c.query;
  }
  // Asking for 500 at random gives every album of the library, four.
  EXPECT_EQ(albumList(QStringLiteral("type=random&size=500")).size(), 4);
  EXPECT_FALSE(albumList(QStringLiteral("type=newest")).isEmpty());
  // byYear without its years gives 10, as does a list with no type.
  EXPECT_EQ(errorCode(rest(QStringLiteral("getAlbumList2"), QStringLiteral("type=byYear"))), 10);
  EXPECT_EQ(errorCode(rest(QStringLiteral("getAlbumList2"))), 10);
  // Folder-based apps get the same albums as folders.
  const QJsonArray folders = rest(QStringLiteral("getAlbumList"), QStringLiteral("type=alphabeticalByName"))[QStringLiteral("albumList")][QStringLiteral("album")].toArray();
  // The older list gives the albums as folders.
  EXPECT_TRUE(folders[0][QStringLiteral("isDir")].toBool());
}

TEST_F(Subsonic, SearchFindsByAnyPartAndAnEmptyQueryPagesTheWholeLibrary)
{
  // The + in the query is a space; both words must be found in the title.
  const QJsonObject found = rest(QStringLiteral("search3"), QStringLiteral("query=slow+orbit"))[QStringLiteral("searchResult3")].toObject();
  EXPECT_EQ(found[QStringLiteral("song")].toArray().size(), 1);
  EXPECT_EQ(found[QStringLiteral("song")][0][QStringLiteral("title")].toString(), QStringLiteral("Slow Orbit"));
  // A part of "The Lanterns" finds that artist.
  const QJsonObject byArtist = rest(QStringLiteral("search3"), QStringLiteral("query=lantern"))[QStringLiteral("searchResult3")].toObject();
  EXPECT_EQ(byArtist[QStringLiteral("artist")].toArray().size(), 1);

  // The song count is read straight from the database.
  const int total = app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM songs")).toInt();
  QStringList everything;
  // Offsets step by 3 and go one step past the end: with 10 songs they are 0, 3, 6, 9 and 12,
  // giving pages of 3, 3, 3, 1 and 0.
  for (int offset = 0; offset < total + 3; offset += 3) {
    // %22%22 is the query "" (two double quotes), which must page through the whole library like
    // an empty one.
    const QJsonArray page = rest(QStringLiteral("search3"), QStringLiteral("query=%22%22&songCount=3&songOffset=%1").arg(offset))
        [QStringLiteral("searchResult3")][QStringLiteral("song")].toArray();
    EXPECT_LE(page.size(), 3);
    everything << ids(page);
  }
  // As many ids as songs, all different, means each song was seen once.
  EXPECT_EQ(everything.size(), total);
  EXPECT_EQ(QSet<QString>(everything.begin(), everything.end()).size(), total);
  // search2 with an empty query gives all four albums.
  EXPECT_EQ(rest(QStringLiteral("search2"), QStringLiteral("query="))[QStringLiteral("searchResult2")][QStringLiteral("album")].toArray().size(), 4);
}

TEST_F(Subsonic, ListOffsetsPastTheirBoundAreRefusedWithTheParameterNamed)
{
  struct Case {
    const char* method;
    const char* query;  // %1: the offset
    const char* parameter;
  };
  // Each list method with its offset parameter and the name the error message must give.
  const Case cases[] = {
      {"search3", "query=&songOffset=%1", "songOffset"},
      {"search3", "query=&albumOffset=%1", "albumOffset"},
      {"search2", "query=&artistOffset=%1", "artistOffset"},
      {"getAlbumList2", "type=newest&offset=%1", "offset"},
      {"getSongsByGenre", "genre=Ambient&offset=%1", "offset"},
  };
  for (const Case& c : cases) {
    const QString method = QString::fromLatin1(c.method);
    // An offset of exactly 1000000 is accepted.
    EXPECT_TRUE(ok(rest(method, QString::fromLatin1(c.query).arg(1'000'000)))) << c.method << " " << c.parameter;
    // One past the bound and the largest 64-bit signed number are both refused with error 0 and a
    // message naming the parameter.
    for (const char* past : {"1000001", "9223372036854775807"}) {
      const QJsonObject refused = rest(method, QString::fromLatin1(c.query).arg(QLatin1StringView(past)));
      EXPECT_EQ(errorCode(refused), 0) << c.method << " " << c.parameter << "=" << past;
      EXPECT_EQ(refused[QStringLiteral("error")][QStringLiteral("message")].toString(),
                QStringLiteral("Parameter '%1' must be at most 1000000.").arg(QLatin1StringView(c.parameter)));
    }
  }
}

// Each value of these lists is a write: a call takes at most 500 of one parameter, and its writes
// are one transaction, so a list with an unknown id changes nothing.
TEST_F(Subsonic, ListsOfIdsAreBoundedAndTakenWhole)
{
  const Account account = newAccount();
  const QString auth = tokenAuth(account.email, newAppPassword(account.token).value(QStringLiteral("password")).toString());
  const QJsonObject album = albumNamed(QStringLiteral("Low Tide"));
  const QString albumId = album[QStringLiteral("id")].toString();
  const QString artistId = album[QStringLiteral("artistId")].toString();
  // The first song of Low Tide, used for every case below.
  const QString songId = call(QStringLiteral("getAlbum"), auth, QStringLiteral("id=") + albumId)[QStringLiteral("album")][QStringLiteral("song")][0][QStringLiteral("id")].toString();
  // A playlist holding that one song; after the refused updates below it must still hold one.
  const QString playlistId = call(QStringLiteral("createPlaylist"), auth, QStringLiteral("name=Mix&songId=") + songId)[QStringLiteral("playlist")][QStringLiteral("id")].toString();
  // Sent as a form: a query string of that length would be over the head's limit.
  const auto post = [&](const QString& method, const QString& form) {
    // Returns the inner envelope like call(), but sends sign-in, format and parameters in the
    // body.
    return http().send("POST", QStringLiteral("/rest/") + method, (auth + QStringLiteral("&f=json&") + form).toUtf8(), {},
                       {{"Content-Type", "application/x-www-form-urlencoded"}})
        .json()[QStringLiteral("subsonic-response")].toObject();
  };
  // Builds the same parameter several times: repeated("id", "x", 3) gives "id=x&id=x&id=x".
  const auto repeated = [](const QString& parameter, const QString& value, int times) {
    return QStringList(times, parameter + u'=' + value).join(u'&');
  };

  struct Case {
    const char* method;
    QString parameter;
    QString value;
    QString otherParameters;
  };
  const Case cases[] = {
      {"star", QStringLiteral("id"), songId, {}},
      {"star", QStringLiteral("albumId"), albumId, {}},
      {"star", QStringLiteral("artistId"), artistId, {}},
      {"unstar", QStringLiteral("id"), songId, {}},
      {"scrobble", QStringLiteral("id"), songId, {}},
      {"scrobble", QStringLiteral("time"), QStringLiteral("1"), QStringLiteral("id=") + songId},
      {"createPlaylist", QStringLiteral("songId"), songId, QStringLiteral("name=Long")},
      {"updatePlaylist", QStringLiteral("songIdToAdd"), songId, QStringLiteral("playlistId=") + playlistId},
      {"updatePlaylist", QStringLiteral("songIndexToRemove"), QStringLiteral("0"), QStringLiteral("playlistId=") + playlistId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + (u' ' + c.parameter).toStdString());
    // 501 copies, one over the bound; without other parameters the form begins with an empty field
    // before them.
    const QJsonObject refused = post(QString::fromLatin1(c.method), c.otherParameters + u'&' + repeated(c.parameter, c.value, 501));
    // Refused with error 0 and the message naming the repeated parameter.
    EXPECT_EQ(errorCode(refused), 0);
    EXPECT_EQ(refused[QStringLiteral("error")][QStringLiteral("message")].toString(),
              QStringLiteral("Parameter '%1' must be given at most 500 times.").arg(c.parameter));
  }
  // Exactly 500 copies are accepted.
  EXPECT_TRUE(ok(post(QStringLiteral("star"), repeated(QStringLiteral("id"), songId, 500))));
  EXPECT_EQ(call(QStringLiteral("getPlaylist"), auth, QStringLiteral("id=") + playlistId)[QStringLiteral("playlist")][QStringLiteral("songCount")].toInt(), 1)
      << "a refused update changed nothing";

  // An unknown id among known ones: refused, and the known ones are left as they were.
  const QString unknownSong = QStringLiteral("0123");
  // The song is unstarred first, so a refused star of a known and an unknown id must leave it
  // unstarred.
  EXPECT_TRUE(ok(post(QStringLiteral("unstar"), QStringLiteral("id=") + songId)));
  EXPECT_EQ(errorCode(post(QStringLiteral("star"), QStringLiteral("id=%1&id=%2").arg(songId, unknownSong))), 70);
  EXPECT_TRUE(call(QStringLiteral("getStarred2"), auth)[QStringLiteral("starred2")][QStringLiteral("song")].toArray().isEmpty());
  // A scrobble with an unknown id is refused and the album's play count stays 0, so the known
  // song's play was not written either.
  EXPECT_EQ(errorCode(post(QStringLiteral("scrobble"), QStringLiteral("id=%1&id=%2").arg(songId, unknownSong))), 70);
  EXPECT_EQ(call(QStringLiteral("getAlbum"), auth, QStringLiteral("id=") + albumId)[QStringLiteral("album")][QStringLiteral("playCount")].toInt(), 0);
}

TEST_F(Subsonic, StreamsAreTheStoredFilesWithRangesAndCoversAreScaledOnce)
{
  // The same song is read through search3 and through the app's listing, to compare the two
  // routes' files.
  const QJsonObject song = rest(QStringLiteral("search3"), QStringLiteral("query=Glasshouse"))[QStringLiteral("searchResult3")][QStringLiteral("song")][0].toObject();
  const QString id = song[QStringLiteral("id")].toString();
  const QJsonObject appSong = http().get(QStringLiteral("/song/list?q=Glasshouse"), demoToken()).json()[QStringLiteral("items")][0].toObject();
  // The stored audio, fetched from its media path without a token.
  const QByteArray stored = http().get(appSong[QStringLiteral("song_url")].toString()).body;
  ASSERT_GT(stored.size(), 1000);

  // Asking for mp3 at 64 kbit/s changes nothing: stream, download and stream.view all give the
  // stored ogg bytes.
  for (const char* method : {"stream", "download", "stream.view"}) {
    const ProbeReply whole = http().get(QStringLiteral("/rest/%1?id=%2&format=mp3&maxBitRate=64&").arg(QString::fromLatin1(method), id) + demoAuth);
    EXPECT_EQ(whole.status, 200) << method;
    EXPECT_EQ(whole.body, stored) << method << ": the file as stored, never transcoded";
    EXPECT_EQ(whole.header("content-type"), "audio/ogg");
  }
  // bytes=100-199 is inclusive, so 100 bytes starting at offset 100, with status 206.
  const ProbeReply part = http().send("GET", QStringLiteral("/rest/stream?id=%1&").arg(id) + demoAuth, {}, {}, {{"Range", "bytes=100-199"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, stored.mid(100, 100));
  // Even on a media route, an unknown id with f=json gives the JSON envelope with 70.
  EXPECT_EQ(errorCode(QJsonDocument::fromJson(http().get(QStringLiteral("/rest/stream?f=json&id=0123&") + demoAuth).body)
                          .object()[QStringLiteral("subsonic-response")].toObject()), 70);

  const QByteArray fullCover = http().get(appSong[QStringLiteral("thumbnail_url")].toString()).body;
  // Without a size the cover is the stored file, byte for byte.
  EXPECT_EQ(http().get(QStringLiteral("/rest/getCoverArt?id=%1&").arg(id) + demoAuth).body, fullCover);
  // Size 60 gives a longer side of 64, and size 50 below gives the same bytes, so both go to one
  // scaled copy.
  const ProbeReply small = http().get(QStringLiteral("/rest/getCoverArt?id=%1&size=60&").arg(id) + demoAuth);
  const QImage scaled = QImage::fromData(small.body);
  ASSERT_FALSE(scaled.isNull());
  EXPECT_EQ(std::max(scaled.width(), scaled.height()), 64);
  const QString coverName = QFileInfo(appSong[QStringLiteral("thumbnail_url")].toString()).completeBaseName();
  // One scaled file for this cover, named after the cover's base name followed by a hyphen.
  EXPECT_EQ(QDir(dataFolder() + QStringLiteral("/media/covers-scaled")).entryList({coverName + QStringLiteral("-*")}, QDir::Files).size(), 1);
  EXPECT_EQ(http().get(QStringLiteral("/rest/getCoverArt?id=%1&size=50&").arg(id) + demoAuth).body, small.body) << "made once, kept";
  // An album's cover is its first track's.
  const QJsonObject album = albumNamed(QStringLiteral("Glasshouse"));
  EXPECT_EQ(http().get(QStringLiteral("/rest/getCoverArt?id=%1&").arg(album[QStringLiteral("id")].toString()) + demoAuth).body, fullCover);
}

TEST_F(Subsonic, ScaledCoversGoWithTheirSong)
{
  const Account account = newAccount();
  const QString auth = tokenAuth(account.email, newAppPassword(account.token).value(QStringLiteral("password")).toString());
  // A 300 by 200 picture in one colour, encoded as PNG in memory.
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkMagenta);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  const QString id = app().songs().create(standInSong(account, QStringLiteral("Wide cover"), QStringLiteral("Tester"), png));

  const QImage scaled = QImage::fromData(http().get(QStringLiteral("/rest/getCoverArt?size=100&id=%1&").arg(id) + auth).body);
  // Asked for 100, the longer side becomes 128 and the shorter 200 × 128 / 300 ≈ 85.3, giving 85.
  EXPECT_EQ(scaled.size(), QSize(128, 85));
  const QDir cache(dataFolder() + QStringLiteral("/media/covers-scaled"));
  // Counts the scaled copies of the song's cover in the cache folder.
  const auto copiesOf = [&] {
    const QString cover = app().songs().find(id, account.id).coverFile;
    return cache.entryList({QFileInfo(cover).completeBaseName() + QStringLiteral("-*")}, QDir::Files).size();
  };
  EXPECT_EQ(copiesOf(), 1);
  // The cover's name is taken before the song is deleted, since the check after the deletion needs
  // it.
  const QString coverFile = app().songs().find(id, account.id).coverFile;
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/") + id, {}, account.token).status, 204);
  // Deleting the song removes its scaled copies too.
  EXPECT_TRUE(cache.entryList({QFileInfo(coverFile).completeBaseName() + QStringLiteral("-*")}, QDir::Files).isEmpty());
}

TEST_F(Subsonic, LyricsAreSyncedFromLrcAndPlainOtherwise)
{
  const Account account = newAccount();
  const QString auth = tokenAuth(account.email, newAppPassword(account.token).value(QStringLiteral("password")).toString());
  const QString timed = songOf(account, QStringLiteral("Timed"));
  // LRC text with a tag line, a line at 3.5 s and a line with two times, 1.2 s and 5 s.
  EXPECT_EQ(http().send("PATCH", QStringLiteral("/song/") + timed,
                        R"({"lyrics":"[ar:Tester]\n[00:03.50]Second line\n[00:01.20][00:05.00]Sung twice"})", account.token).status, 200);
  const QJsonObject synced = call(QStringLiteral("getLyricsBySongId"), auth, QStringLiteral("id=") + timed)
      [QStringLiteral("lyricsList")][QStringLiteral("structuredLyrics")][0].toObject();
  EXPECT_TRUE(synced[QStringLiteral("synced")].toBool());
  EXPECT_EQ(synced[QStringLiteral("displayTitle")].toString(), QStringLiteral("Timed"));
  // The tag line is dropped, the line with two times becomes two entries, and all are in order of
  // start in milliseconds: 1200, 3500, 5000.
  EXPECT_EQ(synced[QStringLiteral("line")].toArray(),
            (QJsonArray{QJsonObject{{QStringLiteral("start"), 1200}, {QStringLiteral("value"), QStringLiteral("Sung twice")}},
                        QJsonObject{{QStringLiteral("start"), 3500}, {QStringLiteral("value"), QStringLiteral("Second line")}},
                        QJsonObject{{QStringLiteral("start"), 5000}, {QStringLiteral("value"), QStringLiteral("Sung twice")}}}));

  const QString harbour = rest(QStringLiteral("search3"), QStringLiteral("query=Harbour"))[QStringLiteral("searchResult3")][QStringLiteral("song")][0][QStringLiteral("id")].toString();
  // Lyrics without times come back unsynced, with lines that have no start.
  const QJsonObject plain = rest(QStringLiteral("getLyricsBySongId"), QStringLiteral("id=") + harbour)[QStringLiteral("lyricsList")][QStringLiteral("structuredLyrics")][0].toObject();
  EXPECT_FALSE(plain[QStringLiteral("synced")].toBool());
  EXPECT_EQ(plain[QStringLiteral("line")][0].toObject(), (QJsonObject{{QStringLiteral("value"), QStringLiteral("Lights across the water")}}));
  const QString none = rest(QStringLiteral("search3"), QStringLiteral("query=Copper"))[QStringLiteral("searchResult3")][QStringLiteral("song")][0][QStringLiteral("id")].toString();
  // A song without lyrics gives an empty structuredLyrics list.
  EXPECT_TRUE(rest(QStringLiteral("getLyricsBySongId"), QStringLiteral("id=") + none)[QStringLiteral("lyricsList")][QStringLiteral("structuredLyrics")].toArray().isEmpty());

  // Artist and title in lower case still find Night Tram, and its lyrics come back as one text
  // with newlines.
  const QJsonObject byName = rest(QStringLiteral("getLyrics"), QStringLiteral("artist=mira%20vale&title=night%20tram"))[QStringLiteral("lyrics")].toObject();
  EXPECT_EQ(byName[QStringLiteral("title")].toString(), QStringLiteral("Night Tram"));
  EXPECT_TRUE(byName[QStringLiteral("value")].toString().startsWith(QStringLiteral("Last tram through the city\n")));
  // An unknown title gives an empty lyrics object rather than an error.
  EXPECT_TRUE(rest(QStringLiteral("getLyrics"), QStringLiteral("title=No%20such%20song"))[QStringLiteral("lyrics")].toObject().isEmpty());
}

TEST_F(Subsonic, StarsArePlaysAndFavouritesOfTheSameLibrary)
{
  const Account account = newAccount();
  const QString auth = tokenAuth(account.email, newAppPassword(account.token).value(QStringLiteral("password")).toString());
  const QJsonObject album = albumNamed(QStringLiteral("Low Tide"));
  const QJsonArray songs = call(QStringLiteral("getAlbum"), auth, QStringLiteral("id=") + album[QStringLiteral("id")].toString())[QStringLiteral("album")][QStringLiteral("song")].toArray();
  const QString songId = songs[0][QStringLiteral("id")].toString();

  // One call stars the song, its album and its artist.
  EXPECT_TRUE(ok(call(QStringLiteral("star"), auth, QStringLiteral("id=%1&albumId=%2&artistId=%3").arg(songId, album[QStringLiteral("id")].toString(), album[QStringLiteral("artistId")].toString()))));
  // A starred song is a favourite in the app's own listing.
  const QJsonArray favourites = http().get(QStringLiteral("/song/list?favorites=true"), account.token).json()[QStringLiteral("items")].toArray();
  ASSERT_EQ(favourites.size(), 1) << "the app's favourites";
  EXPECT_EQ(favourites[0][QStringLiteral("id")].toString(), songId);
  const QJsonObject starred = call(QStringLiteral("getStarred2"), auth)[QStringLiteral("starred2")].toObject();
  EXPECT_EQ(ids(starred[QStringLiteral("song")].toArray()), QStringList{songId});
  EXPECT_EQ(ids(starred[QStringLiteral("album")].toArray()), QStringList{album[QStringLiteral("id")].toString()});
  EXPECT_EQ(ids(starred[QStringLiteral("artist")].toArray()), QStringList{album[QStringLiteral("artistId")].toString()});
  EXPECT_EQ(ids(call(QStringLiteral("getAlbumList2"), auth, QStringLiteral("type=starred"))[QStringLiteral("albumList2")][QStringLiteral("album")].toArray()),
            QStringList{album[QStringLiteral("id")].toString()});
  // The older starred list gives the album as a folder.
  EXPECT_EQ(call(QStringLiteral("getStarred"), auth)[QStringLiteral("starred")][QStringLiteral("album")][0][QStringLiteral("isDir")], true);
  EXPECT_TRUE(rest(QStringLiteral("getStarred2"))[QStringLiteral("starred2")][QStringLiteral("album")].toArray().isEmpty()) << "stars are each account's own";

  // Unstarring the song takes it out of the app's favourites as well.
  EXPECT_TRUE(ok(call(QStringLiteral("unstar"), auth, QStringLiteral("id=%1&albumId=%2").arg(songId, album[QStringLiteral("id")].toString()))));
  EXPECT_TRUE(http().get(QStringLiteral("/song/list?favorites=true"), account.token).json()[QStringLiteral("items")].toArray().isEmpty());
  // Starring an unknown album gives 70.
  EXPECT_EQ(errorCode(call(QStringLiteral("star"), auth, QStringLiteral("albumId=al-000000"))), 70);

  // Plays, with their time, feed the "recent" and "frequent" lists; "now playing" is not a play.
  const QJsonObject other = albumNamed(QStringLiteral("Glasshouse"));
  const QString otherSong = call(QStringLiteral("getAlbum"), auth, QStringLiteral("id=") + other[QStringLiteral("id")].toString())[QStringLiteral("album")][QStringLiteral("song")][0][QStringLiteral("id")].toString();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // One call with two id and time pairs plays the same song twice, 600000 and 500000 ms (10 and
  // about 8.3 minutes) before now.
  EXPECT_TRUE(ok(call(QStringLiteral("scrobble"), auth, QStringLiteral("id=%1&time=%2&id=%1&time=%3").arg(songId).arg(now - 600'000).arg(now - 500'000))));
  EXPECT_TRUE(ok(call(QStringLiteral("scrobble"), auth, QStringLiteral("id=%1&time=%2").arg(otherSong).arg(now - 100'000))));
  // submission=false marks the song as now playing and adds no play.
  EXPECT_TRUE(ok(call(QStringLiteral("scrobble"), auth, QStringLiteral("id=%1&submission=false").arg(otherSong))));
  const auto listed = [&](const char* type) {
    return ids(call(QStringLiteral("getAlbumList2"), auth, QStringLiteral("type=") + QString::fromLatin1(type))[QStringLiteral("albumList2")][QStringLiteral("album")].toArray());
  };
  // Recent: Glasshouse, last played 100 s ago, comes before Low Tide, last played 500 s ago.
  // Frequent: Low Tide's two plays come before Glasshouse's one.
  EXPECT_EQ(listed("recent"), (QStringList{other[QStringLiteral("id")].toString(), album[QStringLiteral("id")].toString()}));
  EXPECT_EQ(listed("frequent"), (QStringList{album[QStringLiteral("id")].toString(), other[QStringLiteral("id")].toString()}));
  // The album's play count is the two scrobbles, not counting the now-playing call.
  EXPECT_EQ(call(QStringLiteral("getAlbum"), auth, QStringLiteral("id=") + album[QStringLiteral("id")].toString())[QStringLiteral("album")][QStringLiteral("playCount")].toInt(), 2);
  // Scrobbling an unknown id gives 70.
  EXPECT_EQ(errorCode(call(QStringLiteral("scrobble"), auth, QStringLiteral("id=0123"))), 70);
}

TEST_F(Subsonic, PlaylistsAreTheAppsOwnAndOwnerChecked)
{
  const Account account = newAccount();
  const QString auth = tokenAuth(account.email, newAppPassword(account.token).value(QStringLiteral("password")).toString());
  // The first four songs of an empty search.
  const QStringList songs = ids(rest(QStringLiteral("search3"), QStringLiteral("query=&songCount=4"))[QStringLiteral("searchResult3")][QStringLiteral("song")].toArray());
  ASSERT_EQ(songs.size(), 4);

  // Made with the first three songs, which the answer lists in the order given.
  const QJsonObject made = call(QStringLiteral("createPlaylist"), auth, QStringLiteral("name=Road%20trip&songId=%1&songId=%2&songId=%3").arg(songs[0], songs[1], songs[2]))[QStringLiteral("playlist")].toObject();
  const QString id = made[QStringLiteral("id")].toString();
  EXPECT_EQ(ids(made[QStringLiteral("entry")].toArray()), songs.mid(0, 3));
  // The same playlist, read through the app's route.
  const QJsonObject inApp = http().get(QStringLiteral("/playlists/") + id, account.token).json();
  EXPECT_EQ(inApp[QStringLiteral("name")].toString(), QStringLiteral("Road trip")) << "the same playlists as the app";
  EXPECT_EQ(inApp[QStringLiteral("song_count")].toInt(), 3);

  // The removed indexes refer to the list before any removal: from s0, s1, s2, taking out
  // positions 0 and 2 leaves s1, and the added song makes it s1, s3.
  EXPECT_TRUE(ok(call(QStringLiteral("updatePlaylist"), auth, QStringLiteral("playlistId=%1&name=Long%20trip&songIndexToRemove=0&songIndexToRemove=2&songIdToAdd=%2").arg(id, songs[3]))));
  const QJsonObject updated = call(QStringLiteral("getPlaylist"), auth, QStringLiteral("id=") + id)[QStringLiteral("playlist")].toObject();
  EXPECT_EQ(updated[QStringLiteral("name")].toString(), QStringLiteral("Long trip"));
  EXPECT_EQ(ids(updated[QStringLiteral("entry")].toArray()), (QStringList{songs[1], songs[3]}));
  EXPECT_EQ(updated[QStringLiteral("owner")].toString(), account.email);
  EXPECT_EQ(ids(call(QStringLiteral("getPlaylists"), auth)[QStringLiteral("playlists")][QStringLiteral("playlist")].toArray()), QStringList{id});
  // Removing an index past the end gives 70.
  EXPECT_EQ(errorCode(call(QStringLiteral("updatePlaylist"), auth, QStringLiteral("playlistId=%1&songIndexToRemove=9").arg(id))), 70);

  // Another account's playlist does not exist for the asker.
  for (const QString& method : {QStringLiteral("getPlaylist?id="), QStringLiteral("deletePlaylist?id="), QStringLiteral("updatePlaylist?name=x&playlistId=")}) {
    // Each entry holds a method and its query before the ?, split apart for rest(), which asks as
    // the demo account, not the owner.
    const QStringList parts = method.split(u'?');
    EXPECT_EQ(errorCode(rest(parts[0], parts[1] + id)), 70) << qPrintable(method);
  }
  // Passing another account's playlist id to createPlaylist also gives 70.
  EXPECT_EQ(errorCode(rest(QStringLiteral("createPlaylist"), QStringLiteral("playlistId=") + id)), 70);
  // The demo account's own list does not show it.
  EXPECT_TRUE(rest(QStringLiteral("getPlaylists"))[QStringLiteral("playlists")][QStringLiteral("playlist")].toArray().isEmpty());
  // A name of only a space is refused with 0.
  EXPECT_EQ(errorCode(call(QStringLiteral("createPlaylist"), auth, QStringLiteral("name=%20"))), 0);

  // Given an id, createPlaylist replaces the songs.
  EXPECT_EQ(ids(call(QStringLiteral("createPlaylist"), auth, QStringLiteral("playlistId=%1&songId=%2").arg(id, songs[0]))[QStringLiteral("playlist")][QStringLiteral("entry")].toArray()),
            QStringList{songs[0]});
  EXPECT_TRUE(ok(call(QStringLiteral("deletePlaylist"), auth, QStringLiteral("id=") + id)));
  // Deleted through the Subsonic API, it is gone from the app's route too.
  EXPECT_EQ(http().get(QStringLiteral("/playlists/") + id, account.token).status, 404);
}

TEST_F(Subsonic, ThePlayQueueIsKeptForTheNextDevice)
{
  const Account account = newAccount();
  const QString auth = tokenAuth(account.email, newAppPassword(account.token).value(QStringLiteral("password")).toString());
  // A new account has no queue: the answer lacks playQueue rather than holding an empty one.
  EXPECT_FALSE(call(QStringLiteral("getPlayQueue"), auth).contains(QStringLiteral("playQueue")));
  const QStringList songs = ids(rest(QStringLiteral("search3"), QStringLiteral("query=&songCount=3"))[QStringLiteral("searchResult3")][QStringLiteral("song")].toArray());
  // Three songs, the second current, 61500 ms into it.
  EXPECT_TRUE(ok(call(QStringLiteral("savePlayQueue"), auth, QStringLiteral("id=%1&id=%2&id=%3&current=%2&position=61500").arg(songs[0], songs[1], songs[2]))));
  const QJsonObject queue = call(QStringLiteral("getPlayQueue"), auth)[QStringLiteral("playQueue")].toObject();
  EXPECT_EQ(ids(queue[QStringLiteral("entry")].toArray()), songs);
  EXPECT_EQ(queue[QStringLiteral("current")].toString(), songs[1]);
  EXPECT_EQ(queue[QStringLiteral("position")].toInteger(), 61500);
  EXPECT_EQ(queue[QStringLiteral("changedBy")].toString(), QStringLiteral("tests")) << "the app that saved it";
  EXPECT_FALSE(rest(QStringLiteral("getPlayQueue")).contains(QStringLiteral("playQueue"))) << "each account's own";
  // A current song that is not in the queue is refused with 0.
  EXPECT_EQ(errorCode(call(QStringLiteral("savePlayQueue"), auth, QStringLiteral("id=%1&current=%2").arg(songs[0], songs[1]))), 0);
}

// A session someone else took over can make a password for other apps; changing the account
// password ends that session, and must end what it made as well, or the intruder keeps the library.
TEST_F(Subsonic, ChangingTheAccountPasswordEndsPasswordsMadeByOtherSessions)
{
  const Account account = newAccount();
  // A second session of the same account, made with its password.
  const QString intruder = signIn(account.email, account.password);
  // An app password made through that second session.
  const QString secret = newAppPassword(intruder, QStringLiteral("Not mine")).value(QStringLiteral("password")).toString();
  ASSERT_TRUE(ok(call(QStringLiteral("ping"), tokenAuth(account.email, secret))));

  ASSERT_EQ(http().postJson(QStringLiteral("/auth/change-password"),
                            {{QStringLiteral("current_password"), account.password},
                             {QStringLiteral("new_password"), QStringLiteral("brand new pw")}},
                            account.token).status, 204);
  ASSERT_EQ(http().get(QStringLiteral("/auth"), intruder).status, 401) << "the intruder's session is over";
  // The secret is refused by token with 40 and as an API key with 44.
  EXPECT_EQ(errorCode(call(QStringLiteral("ping"), tokenAuth(account.email, secret))), 40)
      << "the password the intruder's session made still opens the library";
  EXPECT_EQ(errorCode(call(QStringLiteral("ping"), QStringLiteral("apiKey=") + secret)), 44);
}

// A server of its own, for tests that add songs to the library whose lists the other suite counts:
// more songs than one page of the song store holds, so a window of them is read in several.
struct SubsonicOwnLibrary : Subsonic {
  // Adds 250 songs to the demo account on top of the usual setup, dated two days before the
  // server's clock.
  static void SetUpTestSuite()
  {
    Subsonic::SetUpTestSuite();
    // The demo account's id, read straight from the database.
    const QString demoId = app().context().db.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {server::demoEmail}).toString();
    QStringList names;
    for (int i = 1; i <= 250; ++i)
      names << QStringLiteral("Paged Song %1").arg(i);
    app().songs().addSharingMedia(demoId, names, app().context().now().addDays(-2));
  }
};

TEST_F(SubsonicOwnLibrary, SongWindowsGoOnFromTheirOffsetAcrossPages)
{
  // The song ids of a search3 window of count songs starting at offset.
  const auto window = [this](qsizetype offset, qsizetype count) {
    return ids(rest(QStringLiteral("search3"), QStringLiteral("query=&songCount=%1&songOffset=%2").arg(count).arg(offset))
                   [QStringLiteral("searchResult3")][QStringLiteral("song")].toArray());
  };
  // Asks for 500 and must get every song, so the whole library fits in one answer.
  const QStringList everything = window(0, 500);
  ASSERT_EQ(everything.size(), app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM songs")).toInt());
  ASSERT_EQ(QSet<QString>(everything.begin(), everything.end()).size(), everything.size());
  const qsizetype total = everything.size();
  // Windows from the start, across the middle and at odd offsets, two songs short of the end
  // (giving 2) and at the end (giving none).
  const std::pair<qsizetype, qsizetype> windows[] = {{0, 150}, {99, 3}, {1, 250}, {137, 120}, {total - 2, 10}, {total, 5}};
  for (const auto& [offset, count] : windows)
    EXPECT_EQ(window(offset, count), everything.mid(offset, count)) << "offset " << offset << ", count " << count;
}

TEST_F(SubsonicOwnLibrary, AnAlbumsNamesCoverYearAndGenreComeFromItsEarliestUploadWhateverLaterOnesClaim)
{
  const Account owner = newAccount();
  const Account stranger = newAccount();
  struct Upload {
    const Account& account;
    QByteArray cover;
    QString album;
    QString artist;
    int year;
    QString genre;
    int hoursAgo;
  };
  // The first upload has no year or genre; the stranger's, the latest, joins the album with its
  // names in other case (the same ids) and claims everything else.
  const Upload uploads[] = {
      {owner, "owner's cover", QStringLiteral("Low Water"), QStringLiteral("Tide Clock"), 0, {}, 3},
      {owner, "owner's other cover", QStringLiteral("Low Water"), QStringLiteral("Tide Clock"), 2001, QStringLiteral("Ambient"), 2},
      {stranger, "stranger's cover", QStringLiteral("LOW WATER"), QStringLiteral("TIDE CLOCK"), 2030, QStringLiteral("Acid"), 1},
  };
  // Tracks are numbered 1 to 3 in upload order.
  int track = 0;
  for (const Upload& upload : uploads) {
    server::NewSong song = standInSong(upload.account, QStringLiteral("Track %1").arg(++track), upload.artist, upload.cover);
    // The uploads are dated 3, 2 and 1 hours back, so the first is the earliest.
    song.createdAt = app().context().now().addSecs(-3600 * upload.hoursAgo).toUTC().toString(Qt::ISODateWithMs);
    // Each upload's album, track, year and genre become its tags.
    song.tags = server::SongTags{upload.album, {}, track, 1, upload.year, upload.genre, 1000};
    app().songs().create(song);
  }

  const QJsonObject album = albumNamed(QStringLiteral("Low Water"));
  ASSERT_FALSE(album.isEmpty());
  // Three songs from two accounts, in two cases, count as one album.
  EXPECT_EQ(album[QStringLiteral("songCount")].toInt(), 3) << "one album";
  // The album keeps the earliest upload's spelling of the artist, not the upper-case one.
  EXPECT_EQ(album[QStringLiteral("artist")].toString(), QStringLiteral("Tide Clock"));
  EXPECT_EQ(album[QStringLiteral("year")].toInt(), 2001) << "the earliest song that has a year";
  EXPECT_EQ(album[QStringLiteral("genre")].toString(), QStringLiteral("Ambient")) << "the earliest song that has a genre";
  const QString artistId = album[QStringLiteral("artistId")].toString();
  EXPECT_EQ(rest(QStringLiteral("getArtist"), QStringLiteral("id=") + artistId)[QStringLiteral("artist")][QStringLiteral("name")].toString(),
            QStringLiteral("Tide Clock"));
  const auto coverOf = [this](const QString& id) { return http().get(QStringLiteral("/rest/getCoverArt?%1&id=%2").arg(demoAuth, id)).body; };
  // The cover is the earliest upload's, though that upload has no year or genre.
  EXPECT_EQ(coverOf(album[QStringLiteral("id")].toString()), QByteArray("owner's cover"));
  // The artist's cover is that same earliest cover.
  EXPECT_EQ(coverOf(artistId), QByteArray("owner's cover"));
  // Listed by the second upload's year, not by the later claim.
  EXPECT_FALSE(ids(albumList(QStringLiteral("type=byYear&fromYear=2030&toYear=2030"))).contains(album[QStringLiteral("id")].toString()));
  EXPECT_TRUE(ids(albumList(QStringLiteral("type=byYear&fromYear=2001&toYear=2001"))).contains(album[QStringLiteral("id")].toString()));
  // The later genre does not list the album; its own genre matches in lower case.
  EXPECT_FALSE(ids(albumList(QStringLiteral("type=byGenre&genre=Acid"))).contains(album[QStringLiteral("id")].toString()));
  EXPECT_TRUE(ids(albumList(QStringLiteral("type=byGenre&genre=ambient"))).contains(album[QStringLiteral("id")].toString()));
}

}  // namespace
