/*
 * Drives the playlist routes end to end as a fresh account: create, fill, list, open, rename,
 * share, unshare and delete. It also checks that one account cannot see another's playlists and
 * that names are validated. The fixture signs up a new account for each test and keeps the first
 * three songs of the library listing. create and put wrap the two calls most tests repeat, and put
 * names a song by its index in that list.
 */
#include "server_fixture.h"

#include <QJsonArray>

using namespace orvane;
using namespace orvane::testing;

namespace {

struct Playlists : ServerSuite {
  // account is declared before songs because the listing is fetched with its token.
  Account account = newAccount();
  QJsonArray songs = http().get(QStringLiteral("/song/list?limit=3"), account.token).json().value(QStringLiteral("items")).toArray();

  ProbeReply create(const QString& name)
  {
    return http().postJson(QStringLiteral("/playlists"), {{QStringLiteral("name"), name}}, account.token);
  }
  // Returns only the status. The song is named by its position 0 to 2 in songs, and its id is
  // looked up from there.
  int put(const QString& playlist, int song)
  {
    return http().send("PUT", QStringLiteral("/playlists/%1/songs/%2").arg(playlist, songs[song][QStringLiteral("id")].toString()),
                       {}, account.token).status;
  }
};

TEST_F(Playlists, CreateFillListAndOpen)
{
  // The name is sent with padding, and the reply shows it stored trimmed. A new playlist starts
  // empty, unshared and with no covers.
  const ProbeReply created = create(QStringLiteral("  Road trip  "));
  ASSERT_EQ(created.status, 201);
  const QString id = created.json().value(QStringLiteral("id")).toString();
  EXPECT_EQ(created.json(), (QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Road trip")},
                                         {QStringLiteral("song_count"), 0}, {QStringLiteral("covers"), QJsonArray()},
                                         {QStringLiteral("is_shared"), false}}));
  EXPECT_EQ(put(id, 2), 204);
  EXPECT_EQ(put(id, 0), 204);
  EXPECT_EQ(put(id, 0), 204) << "adding twice keeps one entry";

  // covers follow the order the songs were added, song 2 then song 0, with one entry per song once
  // the duplicate add has been dropped.
  const QJsonObject listed = http().get(QStringLiteral("/playlists"), account.token).json().value(QStringLiteral("items")).toArray().first().toObject();
  EXPECT_EQ(listed.value(QStringLiteral("song_count")).toInt(), 2);
  EXPECT_EQ(listed.value(QStringLiteral("covers")).toArray(),
            (QJsonArray{songs[2][QStringLiteral("thumbnail_url")], songs[0][QStringLiteral("thumbnail_url")]}));

  const QJsonObject detail = http().get(QStringLiteral("/playlists/") + id, account.token).json();
  const QJsonArray inside = detail.value(QStringLiteral("songs")).toArray();
  ASSERT_EQ(inside.size(), 2);
  EXPECT_EQ(inside[0][QStringLiteral("id")], songs[2][QStringLiteral("id")]) << "in the order they were added";
  EXPECT_EQ(detail.value(QStringLiteral("name")).toString(), QStringLiteral("Road trip"));

  // Removing a song answers 204 and brings song_count down from 2 to 1.
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/playlists/%1/songs/%2").arg(id, songs[2][QStringLiteral("id")].toString()), {},
                        account.token).status, 204);
  EXPECT_EQ(http().get(QStringLiteral("/playlists/") + id, account.token).json().value(QStringLiteral("song_count")).toInt(), 1);
}

TEST_F(Playlists, RenameShareUnshareAndDelete)
{
  const QString id = create(QStringLiteral("Old name")).json().value(QStringLiteral("id")).toString();
  put(id, 1);
  const ProbeReply renamed = http().send("PATCH", QStringLiteral("/playlists/") + id, R"({"name":"New name"})", account.token);
  EXPECT_EQ(renamed.status, 200);
  EXPECT_EQ(renamed.json().value(QStringLiteral("name")).toString(), QStringLiteral("New name"));

  // Sharing returns a full URL. Only its path is fetched, with no token, and the public page body
  // must contain the song's name.
  const QString link = http().send("POST", QStringLiteral("/playlists/%1/share").arg(id), {}, account.token).json().value(QStringLiteral("url")).toString();
  EXPECT_TRUE(http().get(QUrl(link).path()).body.contains(songs[1][QStringLiteral("song_name")].toString().toUtf8()));
  EXPECT_TRUE(http().get(QStringLiteral("/playlists/") + id, account.token).json().value(QStringLiteral("is_shared")).toBool());
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/playlists/%1/share").arg(id), {}, account.token).status, 204);
  // After unsharing, the same link answers 404.
  EXPECT_EQ(http().get(QUrl(link).path()).status, 404);

  EXPECT_EQ(http().send("DELETE", QStringLiteral("/playlists/") + id, {}, account.token).status, 204);
  EXPECT_EQ(http().get(QStringLiteral("/playlists/") + id, account.token).status, 404);
}

TEST_F(Playlists, OtherAccountsPlaylistsDoNotExistForThisOne)
{
  const QString id = create(QStringLiteral("Private")).json().value(QStringLiteral("id")).toString();
  const Account other = newAccount();
  // Another account gets 404 rather than 403 for both reading and deleting, and its own list stays
  // empty.
  EXPECT_EQ(http().get(QStringLiteral("/playlists/") + id, other.token).status, 404);
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/playlists/") + id, {}, other.token).status, 404);
  EXPECT_TRUE(http().get(QStringLiteral("/playlists"), other.token).json().value(QStringLiteral("items")).toArray().isEmpty());
}

TEST_F(Playlists, NamesAreValidated)
{
  const ProbeReply blank = create(QStringLiteral("   "));
  EXPECT_EQ(blank.status, 422);
  // The error body's detail is an array, and the first item's msg carries the reason.
  EXPECT_EQ(blank.json().value(QStringLiteral("detail")).toArray().first()[QStringLiteral("msg")].toString(),
            QStringLiteral("Value error, must not be empty"));
  EXPECT_EQ(create(QString(101, u'x')).status, 422);
  // An existing playlist with a song id that does not exist answers 404.
  EXPECT_EQ(http().send("PUT", QStringLiteral("/playlists/%1/songs/unknown").arg(create(QStringLiteral("A")).json().value(QStringLiteral("id")).toString()),
                        {}, account.token).status, 404);
}

}  // namespace
