// A new song's journey against the reference server: its tags fill the form, one upload is
// cancelled on its way, the next becomes a song that every list shows and that plays.
#include "features/library/viewmodel/songs_screen_view_model.h"
#include "features/upload/viewmodel/upload_song_screen_model.h"

#include "support/demo_account_fixture.h"
#include "support/encoded_audio.h"
#include "support/http_probe.h"
#include "support/tagged_audio.h"

#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::testing;

namespace {

using UploadJourney = DemoAccountFixture;

// One test walks the whole journey in order, because each step relies on what the one before left:
// the filled form, the dropped session, the new song.
TEST_F(UploadJourney, TagsFillTheFormACancelLeavesNothingAndTheNextUploadPlays)
{
  QTemporaryDir folder;
  // A three-second MP3 tone; an empty path means no file was made.
  const QString audio = encodedTone(folder.path(), QStringLiteral("harbour.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 3);
  ASSERT_FALSE(audio.isEmpty());
  // These tags are what the form and the uploaded song are checked against below.
  ASSERT_TRUE(writeTags(audio, {QStringLiteral("Harbour Lights"), QStringLiteral("Mira Vale"), QStringLiteral("Lights on the water"),
                                pngPicture(32)}));
  auto home = screen<HomeViewModel>();
  // The home list's first load must be done before uploading.
  ASSERT_TRUE(runUntil([&] { return home->listState() == QStringLiteral("data"); }));

  auto form = screen<UploadSongScreenModel>();
  // The chooser hands this path to the form when selectAudio asks for a file.
  fileChooser->chosen = audio;
  form->selectAudio();
  ASSERT_TRUE(says(QStringLiteral("Filled in from the song's tags")));
  EXPECT_EQ(form->songName(), QStringLiteral("Harbour Lights"));
  EXPECT_EQ(form->artist(), QStringLiteral("Mira Vale"));
  EXPECT_FALSE(form->thumbnailSource().isEmpty()) << "the embedded cover is the thumbnail";

  // Cancelled as soon as the session is open: no piece goes, and the session is dropped.
  auto cancelOnce = QObject::connect(form.get(), &UploadSongScreenModel::uploadChanged, [&] {
    // The first progress change that reads 0% comes once the session is open and before any piece
    // is sent.
    if (form->percentText() == QStringLiteral("0%"))
      form->cancelUpload();
  });
  form->uploadSong();
  ASSERT_TRUE(says(QStringLiteral("Upload cancelled.")));
  // Disconnected so the second upload, which also passes 0%, is not cancelled too.
  QObject::disconnect(cancelOnce);
  EXPECT_EQ(form->songName(), QStringLiteral("Harbour Lights")) << "the form stays for another try";
  // Reads the server's database directly; the session may be dropped after the message shows, so
  // it is polled.
  ASSERT_TRUE(runUntil([&] {
    return server.app->context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM upload_sessions")).toInt() == 0;
  })) << "the cancelled session was dropped";

  form->uploadSong();
  ASSERT_TRUE(says(QStringLiteral("Song uploaded successfully!")));
  // A finished upload clears the form, unlike the cancel.
  EXPECT_TRUE(form->songName().isEmpty());
  ASSERT_TRUE(runUntil([&] { return songNames(home->songs()->songs()).value(0) == QStringLiteral("Harbour Lights"); }))
      << "the home list loaded again with the new song first";
  const SongModel song = home->songs()->songs().first();
  EXPECT_EQ(song.artist, QStringLiteral("Mira Vale"));
  EXPECT_TRUE(song.hasLyrics);

  home->playSong(0);
  ASSERT_TRUE(runUntil([&] { return !player->calls.isEmpty(); }));
  // The player records each call as text; its second space-separated field is the address it
  // opened.
  const QString opened = player->calls.first().section(u' ', 1, 1);
  EXPECT_TRUE(opened.startsWith(server.baseUrl() + QStringLiteral("/media/audio/"))) << opened.toStdString();
  // Fetches the path after the base URL over plain HTTP and compares it byte for byte with the
  // picked file.
  EXPECT_EQ(HttpProbe(server.baseUrl()).get(opened.mid(server.baseUrl().size())).body, fileBytes(audio))
      << "the server streams exactly the file that was picked";
}

}  // namespace
