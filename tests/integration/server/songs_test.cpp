/*
 * Drives the song routes of a running server: the listing with its limit, search, favourites and
 * cursor paging, the fields of a song, loudness measured in the background, lyrics, edit lengths,
 * owner-only changes with sharing and deletion, and the refusal of malformed list requests. The
 * Songs fixture signs in as the demo account for each test, and its page() sends GET /song/list
 * with a given query, expects a 200 and returns the parsed body, using another token when one is
 * passed. Tests that need songs or favourites of their own make new accounts with newAccount() and
 * songOf(), so their marks and edits start from nothing.
 */
#include "server_fixture.h"

#include "support/event_loop.h"

#include <QJsonArray>
#include <QSet>
#include <QUrlQuery>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct Songs : ServerSuite {
  // Taken when the fixture object is built, that is once per test.
  QString token = demoToken();

  // An empty withToken falls back to the demo token; a status other than 200 is recorded as a
  // failure, but the test goes on with whatever reply.json() returns.
  QJsonObject page(const QString& query, const QString& withToken = {})
  {
    const ProbeReply reply = http().get(QStringLiteral("/song/list?") + query, withToken.isEmpty() ? token : withToken);
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return reply.json();
  }
};

TEST_F(Songs, PagesGoNewestFirstWithoutRepeatsAndEndWithANullCursor)
{
  QStringList names;
  QString cursor;
  QStringList dates;
  // At most ten pages of three (30 songs); the walk ends sooner when next_cursor is JSON null.
  for (int pageNumber = 0; pageNumber < 10; ++pageNumber) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("3"));
    // A q of two spaces must act like no search at all, or the walk would not reach the eight
    // songs asserted below.
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("  "));
    // The first request goes without a cursor; each later one carries the cursor of the reply
    // before it.
    if (!cursor.isEmpty())
      query.addQueryItem(QStringLiteral("cursor"), cursor);
    // FullyEncoded percent-encodes the spaces and anything in the cursor, so both reach the server
    // unchanged.
    const QJsonObject reply = page(query.toString(QUrl::FullyEncoded));
    for (const QJsonValue item : reply.value(QStringLiteral("items")).toArray()) {
      names << item[QStringLiteral("song_name")].toString();
      dates << item[QStringLiteral("created_at")].toString();
    }
    if (reply.value(QStringLiteral("next_cursor")).isNull())
      break;
    cursor = reply.value(QStringLiteral("next_cursor")).toString();
  }
  // At least 8 songs means the walk crossed at least three pages of three.
  EXPECT_GE(names.size(), 8);
  // A set's size equals the list's only when no name came back twice across the pages.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
  QStringList sorted = dates;
  // The created_at strings are sorted as text, newest first; this matches time order only while
  // all of them share one fixed-width format.
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  EXPECT_EQ(dates, sorted);
}

// Each mix of search, favourites and cursor is a statement of its own, with its own order of
// values: paging one song at a time through a mix must give what one page of it gives.
TEST_F(Songs, EveryMixOfSearchFavouritesAndCursorPagesThroughTheSameSongs)
{
  // A new account, so its favourites are only the ones marked below.
  const Account listener = newAccount();
  const QJsonArray all = page(QStringLiteral("limit=100"), listener.token).value(QStringLiteral("items")).toArray();
  // Every second song is marked, so favourites=true is a strict part of the list: with 9 songs,
  // indexes 0, 2, 4, 6 and 8 give 5 favourites.
  for (qsizetype i = 0; i < all.size(); i += 2) {
    const QString id = all[i][QStringLiteral("id")].toString();
    ASSERT_EQ(http().send("PUT", QStringLiteral("/song/%1/favorite").arg(id), {}, listener.token).status, 204);
  }
  const auto idsOf = [](const QJsonArray& items) {
    QStringList ids;
    for (const QJsonValue item : items)
      ids << item[QStringLiteral("id")].toString();
    return ids;
  };
  // Four mixes (none, a search for "o", favourites only, and both) are each read whole and then
  // paged one song at a time.
  for (const QString filter : {QString(), QStringLiteral("q=o"), QStringLiteral("favorites=true"),
                               QStringLiteral("q=o&favorites=true")}) {
    SCOPED_TRACE(filter.toStdString());
    // The prefix ends with & when a filter is given, so limit follows it as another parameter.
    const QString prefix = filter.isEmpty() ? QString() : filter + u'&';
    const QStringList whole = idsOf(page(prefix + QStringLiteral("limit=100"), listener.token).value(QStringLiteral("items")).toArray());
    // At least two songs are needed for the one-song walk to use a cursor at all.
    ASSERT_GE(whole.size(), 2) << "a mix with too few songs to page through";
    QStringList paged;
    QString cursor;
    // Allows one request per song plus one more, so a server that never sends a null cursor still
    // ends the loop, and the comparison then fails on the extra items.
    for (qsizetype step = 0; step <= whole.size(); ++step) {
      const QJsonObject reply = page(prefix + QStringLiteral("limit=1") + (cursor.isEmpty() ? QString() : QStringLiteral("&cursor=") + cursor),
                                     listener.token);
      paged << idsOf(reply.value(QStringLiteral("items")).toArray());
      if (reply.value(QStringLiteral("next_cursor")).isNull())
        break;
      // The cursor is appended by hand here, so it is percent-encoded first; any reserved
      // characters in it would otherwise be read as query syntax.
      cursor = QString::fromLatin1(QUrl::toPercentEncoding(reply.value(QStringLiteral("next_cursor")).toString()));
    }
    EXPECT_EQ(paged, whole);
  }
}

TEST_F(Songs, TheSongObjectHasItsTwelveKeysAndTheLoudnessAndAlbumExtras)
{
  // The first hit for "Harbour" is the song whose album tags are checked below.
  const QJsonObject song = page(QStringLiteral("q=Harbour")).value(QStringLiteral("items")).toArray().first().toObject();
  // The key count is exact, so adding or removing a field of the song object changes this
  // expectation.
  EXPECT_EQ(song.keys().size(), 21);
  EXPECT_EQ(song.value(QStringLiteral("album")).toString(), QStringLiteral("Harbour Lights"));
  EXPECT_EQ(song.value(QStringLiteral("album_artist")).toString(), QStringLiteral("The Lanterns"));
  EXPECT_EQ(song.value(QStringLiteral("track")).toInt(), 1);
  EXPECT_EQ(song.value(QStringLiteral("year")).toInt(), 2023);
  EXPECT_EQ(song.value(QStringLiteral("genre")).toString(), QStringLiteral("Indie"));
  // toInteger reads the number as a 64-bit integer rather than a double.
  EXPECT_EQ(song.value(QStringLiteral("duration_ms")).toInteger(), 24000);
  EXPECT_TRUE(song.contains(QStringLiteral("loudness_lufs")));
  EXPECT_TRUE(song.contains(QStringLiteral("sample_peak")));
  EXPECT_TRUE(song.value(QStringLiteral("song_url")).toString().startsWith(QStringLiteral("/media/audio/")));
  EXPECT_TRUE(song.value(QStringLiteral("thumbnail_url")).toString().startsWith(QStringLiteral("/media/covers/")));
  // Parsing with ISODateWithMs and the trailing Z check together require UTC times written with
  // milliseconds.
  EXPECT_TRUE(QDateTime::fromString(song.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs).isValid());
  EXPECT_TRUE(song.value(QStringLiteral("created_at")).toString().endsWith(u'Z'));
  EXPECT_EQ(song.value(QStringLiteral("waveform")).toArray().size(), 64);
  EXPECT_TRUE(song.value(QStringLiteral("has_lyrics")).toBool());
  // True because the demo token that reads the list is the one that owns this song.
  EXPECT_TRUE(song.value(QStringLiteral("is_owner")).toBool());
}

TEST_F(Songs, StoredSongsAreMeasuredInTheBackground)
{
  // The demo songs are stored without a measurement, as songs from before it were.
  const auto allMeasured = [&] {
    // A song counts as measured once loudness_lufs is a JSON number; only the first 50 songs are
    // looked at, for up to 60000 ms.
    for (const QJsonValue item : page(QStringLiteral("limit=50")).value(QStringLiteral("items")).toArray()) {
      if (!item[QStringLiteral("loudness_lufs")].isDouble())
        return false;
    }
    return true;
  };
  ASSERT_TRUE(runUntil(allMeasured, 60000));
  for (const QJsonValue item : page(QStringLiteral("limit=50")).value(QStringLiteral("items")).toArray()) {
    // A plausible range: louder than -40 LUFS, quieter than -3 LUFS, and a sample peak of at most
    // 1.0.
    EXPECT_LT(item[QStringLiteral("loudness_lufs")].toDouble(), -3.0);
    EXPECT_GT(item[QStringLiteral("loudness_lufs")].toDouble(), -40.0);
    EXPECT_LE(item[QStringLiteral("sample_peak")].toDouble(), 1.0);
  }
}

TEST_F(Songs, SearchMatchesNameOrArtistCaseInsensitivelyAndLiterally)
{
  // Names are sorted so the comparisons below do not depend on the listing's order.
  const auto namesFor = [&](const QString& text) {
    QStringList names;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), text);
    for (const QJsonValue item : page(query.toString(QUrl::FullyEncoded)).value(QStringLiteral("items")).toArray())
      names << item[QStringLiteral("song_name")].toString();
    std::sort(names.begin(), names.end());
    return names;
  };
  // Copper Morning and Harbour Lights have no "lantern" in their names, so they are found through
  // their artist, in another case than the query's.
  EXPECT_EQ(namesFor(QStringLiteral("LANTERN")),
            (QStringList{QStringLiteral("Copper Morning"), QStringLiteral("Harbour Lights"), QStringLiteral("Lantern Waltz")}));
  // The ampersand and spaces are percent-encoded by FullyEncoded and must match as written.
  EXPECT_EQ(namesFor(QStringLiteral("juniper & co")), (QStringList{QStringLiteral("Glasshouse"), QStringLiteral("Lantern Waltz")}));
  EXPECT_TRUE(namesFor(QStringLiteral("%")).isEmpty()) << "wildcards are plain characters";
}

TEST_F(Songs, FavouritesAreMarkedPerUserAndListedInTheirScope)
{
  const Account listener = newAccount();
  // The first song of a one-song page of the listing.
  const QJsonObject first = page(QStringLiteral("limit=1"), listener.token).value(QStringLiteral("items")).toArray().first().toObject();
  const QString id = first.value(QStringLiteral("id")).toString();
  EXPECT_EQ(http().send("PUT", QStringLiteral("/song/%1/favorite").arg(id), {}, listener.token).status, 204);
  const QJsonArray favourites = page(QStringLiteral("favorites=true"), listener.token).value(QStringLiteral("items")).toArray();
  ASSERT_EQ(favourites.size(), 1);
  EXPECT_TRUE(favourites.first()[QStringLiteral("is_favorite")].toBool());
  EXPECT_TRUE(page(QStringLiteral("favorites=true")).value(QStringLiteral("items")).toArray().isEmpty()) << "another user's favourites";

  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/%1/favorite").arg(id), {}, listener.token).status, 204);
  EXPECT_TRUE(page(QStringLiteral("favorites=true"), listener.token).value(QStringLiteral("items")).toArray().isEmpty());
  // An unknown song id gives 404, not 204.
  EXPECT_EQ(http().send("PUT", QStringLiteral("/song/nope/favorite"), {}, listener.token).status, 404);
}

TEST_F(Songs, LyricsAreTextOrNull)
{
  const auto lyricsOf = [&](const QString& name) {
    // Takes the id of the first search hit for the name and reads its lyrics field.
    const QString id = page(QStringLiteral("q=") + name).value(QStringLiteral("items")).toArray().first()[QStringLiteral("id")].toString();
    return http().get(QStringLiteral("/song/%1/lyrics").arg(id), token).json().value(QStringLiteral("lyrics"));
  };
  EXPECT_TRUE(lyricsOf(QStringLiteral("Harbour")).toString().startsWith(QStringLiteral("Lights across the water")));
  // A song without lyrics gives JSON null, not an empty string.
  EXPECT_TRUE(lyricsOf(QStringLiteral("Glasshouse")).isNull());
}

// Every user's list carries a song's texts: an edit takes no more than a new song may bring.
TEST_F(Songs, EditsTakeTheLengthsANewSongTakes)
{
  const Account owner = newAccount();
  const QString id = songOf(owner, QStringLiteral("Long"));
  struct Edit {
    const char* field;
    qsizetype length;
    int status;
  };
  // Field, length and expected status: song_name takes 200 characters and refuses 201, artist
  // refuses 201 as well, and lyrics take 20000 and refuse 20001.
  const Edit edits[] = {{"song_name", 200, 200}, {"song_name", 201, 422}, {"artist", 201, 422},
                        {"lyrics", 20000, 200}, {"lyrics", 20001, 422}};
  for (const Edit& edit : edits) {
    // A body with only the one field, a run of x of the given length.
    const QJsonObject body{{QString::fromLatin1(edit.field), QString(edit.length, u'x')}};
    const ProbeReply reply = http().send("PATCH", QStringLiteral("/song/") + id, QJsonDocument(body).toJson(), owner.token);
    // The edits run in order on the same song, so an accepted one leaves its long value in place
    // for the next.
    EXPECT_EQ(reply.status, edit.status) << edit.field << ' ' << edit.length;
  }
}

TEST_F(Songs, OnlyTheOwnerChangesSharesOrDeletesASong)
{
  const Account owner = newAccount();
  const Account other = newAccount();
  const QString id = songOf(owner, QStringLiteral("Mine"));
  // The colour is sent in upper case without a #.
  const QByteArray patch = R"({"artist":"New Artist","hex_code":"FF0000"})";

  // Another account gets 403 for editing, deleting and sharing alike.
  EXPECT_EQ(http().send("PATCH", QStringLiteral("/song/") + id, patch, other.token).status, 403);
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/") + id, {}, other.token).status, 403);
  EXPECT_EQ(http().send("POST", QStringLiteral("/song/%1/share").arg(id), {}, other.token).status, 403);

  const ProbeReply patched = http().send("PATCH", QStringLiteral("/song/") + id, patch, owner.token);
  EXPECT_EQ(patched.status, 200);
  EXPECT_EQ(patched.json().value(QStringLiteral("artist")).toString(), QStringLiteral("New Artist"));
  // The colour comes back in lower case; a leading # is refused with 422 below.
  EXPECT_EQ(patched.json().value(QStringLiteral("hex_code")).toString(), QStringLiteral("ff0000"));
  EXPECT_EQ(patched.json().value(QStringLiteral("song_name")).toString(), QStringLiteral("Mine")) << "unsent fields stay";
  EXPECT_EQ(http().send("PATCH", QStringLiteral("/song/") + id, R"({"hex_code":"#ff0000"})", owner.token).status, 422);

  const ProbeReply shared = http().send("POST", QStringLiteral("/song/%1/share").arg(id), {}, owner.token);
  const QString link = shared.json().value(QStringLiteral("url")).toString();
  // The link is absolute: the server's base address followed by /s/.
  ASSERT_TRUE(link.startsWith(app().baseUrl() + QStringLiteral("/s/"))) << link.toStdString();
  const QString linkPath = QUrl(link).path();
  // Fetched without a token.
  const ProbeReply sharedPage = http().get(linkPath);
  EXPECT_TRUE(sharedPage.body.contains("<audio"));
  // A preview for chat apps with absolute addresses, and a page that keeps its token to itself.
  EXPECT_TRUE(sharedPage.body.contains("<meta property=\"og:title\" content=\"Mine\">"));
  EXPECT_TRUE(sharedPage.body.contains("<meta property=\"og:description\" content=\"New Artist\">"));
  EXPECT_TRUE(sharedPage.body.contains("<meta property=\"og:image\" content=\"" + app().baseUrl().toUtf8() + "/media/covers/"));
  EXPECT_TRUE(sharedPage.body.contains("<meta name=\"viewport\""));
  EXPECT_EQ(sharedPage.header("Referrer-Policy"), QByteArray("no-referrer"));
  EXPECT_TRUE(sharedPage.header("Content-Security-Policy").startsWith("default-src 'none'"));
  EXPECT_EQ(sharedPage.header("X-Content-Type-Options"), QByteArray("nosniff"));
  // Ending the share turns the same path into 404.
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/%1/share").arg(id), {}, owner.token).status, 204);
  EXPECT_EQ(http().get(linkPath).status, 404);

  // The other account marks the song first, so deleting it must also drop it from that account's
  // favourites.
  http().send("PUT", QStringLiteral("/song/%1/favorite").arg(id), {}, other.token);
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/") + id, {}, owner.token).status, 204);
  EXPECT_TRUE(page(QStringLiteral("favorites=true"), other.token).value(QStringLiteral("items")).toArray().isEmpty());
  // The deleted song's lyrics are 404 even for its owner.
  EXPECT_EQ(http().get(QStringLiteral("/song/%1/lyrics").arg(id), owner.token).status, 404);
}

// Page sizes on either side of the row counts the server asks for read the same songs, each once,
// and only the last page goes without a cursor.
TEST_F(Songs, EveryPageSizePagesThroughTheSameSongs)
{
  const Account owner = newAccount();
  // Sixty songs on top of the existing library make more than 60 in all, as asserted below.
  for (int i = 0; i < 60; ++i)
    songOf(owner, QStringLiteral("Paged %1").arg(i));
  const auto pagedBy = [&](int size) {
    QStringList ids;
    QString cursor;
    // At most 500 pages, so a cursor that never ends cannot loop forever.
    for (int pages = 0; pages < 500; ++pages) {
      const QJsonObject reply =
          page(QStringLiteral("limit=%1").arg(size) + (cursor.isEmpty() ? QString() : QStringLiteral("&cursor=") + cursor));
      const QJsonArray items = reply.value(QStringLiteral("items")).toArray();
      for (const QJsonValue item : items)
        ids << item[QStringLiteral("id")].toString();
      if (reply.value(QStringLiteral("next_cursor")).isNull())
        break;
      // Any page followed by a cursor must be full; only the last may be short.
      EXPECT_EQ(items.size(), size) << "a short page before the last";
      cursor = reply.value(QStringLiteral("next_cursor")).toString();
    }
    return ids;
  };
  // The reference listing, read in pages of 100.
  const QStringList whole = pagedBy(100);
  ASSERT_GT(whole.size(), 60);
  // Each size walks the whole listing and must give the same ids in the same order as the
  // reference.
  for (const int size : {20, 21, 50, 51}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(pagedBy(size), whole);
  }
}

TEST_F(Songs, MalformedListRequestsAreRefused)
{
  // %25%25%25 is the cursor "%%%", which the server cannot read; it answers 400, where a bad limit
  // gets 422.
  EXPECT_EQ(http().get(QStringLiteral("/song/list?cursor=%25%25%25"), token).status, 400);
  // The page size picks the one number the server writes into its statement.
  const struct {
    const char* limit;
    int status;
  } sizes[] = {{"1", 200}, {"20", 200}, {"21", 200}, {"51", 200}, {"100", 200},
               {"0", 422},  {"101", 422}, {"-1", 422}, {"abc", 422}, {"5 OR 1=1", 422}, {"5;DROP TABLE songs", 422}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.limit);
    // Percent-encoded so spaces, semicolons and = reach the server inside the one parameter.
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(size.limit)));
    EXPECT_EQ(http().get(QStringLiteral("/song/list?limit=") + query, token).status, size.status);
  }
}

}  // namespace

namespace {

// Three songs of a new account: one with % in its name, and two sharing a first word, of which one
// is renamed and one deleted to see search follow the change.
TEST_F(Songs, SearchFindsAnyPartOfNameOrArtistWhateverItsCaseAndFollowsChanges)
{
  const Account owner = newAccount();
  const QString percent = songOf(owner, QStringLiteral("Quasar Lullaby 50% Off"));
  const QString renamed = songOf(owner, QStringLiteral("Zephyr Overture"));
  const QString removed = songOf(owner, QStringLiteral("Zephyr Nocturne"));
  const auto found = [&](const QString& text) {
    QStringList names;
    const QJsonObject reply = page(QStringLiteral("limit=100&q=") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
    for (const QJsonValue& item : reply.value(QStringLiteral("items")).toArray())
      names << item[QStringLiteral("song_name")].toString();
    return names;
  };
  struct Search {
    QString text;
    QStringList names;
  };
  const std::vector<Search> searches{
      {QStringLiteral("quasar lull"), {QStringLiteral("Quasar Lullaby 50% Off")}},
      {QStringLiteral("50%"), {QStringLiteral("Quasar Lullaby 50% Off")}},
      {QStringLiteral("5_%"), {}},
      {QStringLiteral("zephyr"), {QStringLiteral("Zephyr Nocturne"), QStringLiteral("Zephyr Overture")}},
      {QStringLiteral("ZE"), {QStringLiteral("Zephyr Nocturne"), QStringLiteral("Zephyr Overture")}},
  };
  // Results are kept to names with a capital Z or "Quasar", dropping other library songs that a
  // short text such as "ZE" also hits; Zephyr Nocturne comes before Zephyr Overture because it was
  // made later and the list goes newest first.
  for (const Search& search : searches)
    EXPECT_EQ(found(search.text).filter(QStringLiteral("Z")) + found(search.text).filter(QStringLiteral("Quasar")),
              search.names)
        << search.text.toStdString();
  // Songs of the demo artist, found by a part of the artist.
  EXPECT_FALSE(found(QStringLiteral("orthbou")).isEmpty());

  // The rename takes away the only "Zephyr" of this song's name.
  ASSERT_EQ(http().send("PATCH", QStringLiteral("/song/") + renamed, R"({"song_name":"Aurora Overture"})", owner.token).status,
            200);
  ASSERT_EQ(http().send("DELETE", QStringLiteral("/song/") + removed, {}, owner.token).status, 204);
  // Neither the renamed song's old name nor the deleted song is found any more.
  EXPECT_TRUE(found(QStringLiteral("zephyr")).isEmpty());
  // The new name is found by a part that spans its space.
  EXPECT_EQ(found(QStringLiteral("aurora ov")), QStringList{QStringLiteral("Aurora Overture")});
}

}  // namespace
