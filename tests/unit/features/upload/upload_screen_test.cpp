// The upload screen's view-model against a scripted server: its checks, the form filled from
// tags, progress, success, cancelling and leaving.
#include "features/upload/viewmodel/upload_song_screen_model.h"

#include "support/encoded_audio.h"
#include "support/screen_messages.h"
#include "support/tagged_audio.h"
#include "unit/features/player/player_fixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::testing;

namespace {

const QStringList mp3Encoder{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")};

// The two bases supply the container, scripted peer, file chooser and collected screen messages
// used below.
struct UploadScreen : SignedInPlayerFixture, ScreenMessages {
  QTemporaryDir folder;
  std::unique_ptr<UploadSongScreenModel> form;

  void SetUp() override
  {
    SignedInPlayerFixture::SetUp();
    // Builds the screen model from the fixture's container.
    form = attachScreen<UploadSongScreenModel>(*container);
  }
  void TearDown() override
  {
    // The model is destroyed before the base fixture tears down what it was attached to.
    form.reset();
    SignedInPlayerFixture::TearDown();
  }

  QString audioFile(const QString& name) { return encodedTone(folder.path(), name, mp3Encoder, 1); }
  QString taggedAudio()
  {
    const QString path = audioFile(QStringLiteral("tagged.mp3"));
    EXPECT_TRUE(writeTags(path, {QStringLiteral("Night Tram"), QStringLiteral("Mira"), QStringLiteral("la la"), pngPicture()}));
    return path;
  }
  QString coverFile()
  {
    const QString path = folder.filePath(QStringLiteral("cover.png"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngPicture());
    return path;
  }
  // Hands the path to the file chooser and waits until reading the audio, which finishes
  // asynchronously, has filled the song name.
  void pickAudio(const QString& path)
  {
    fileChooser->chosen = path;
    form->selectAudio();
    ASSERT_TRUE(runUntil([&] { return !form->songName().isEmpty(); }));
  }
  // A complete form: the audio's tags fill it, a cover comes from disk.
  void fillForm()
  {
    pickAudio(audioFile(QStringLiteral("Evening Walk.mp3")));
    form->setArtist(QStringLiteral("Mira"));
    fileChooser->chosen = coverFile();
    form->selectImage();
    ASSERT_TRUE(runUntil([&] { return !form->thumbnailSource().isEmpty(); }));
  }
  // Size of the file fillForm picks, used to split it into two pieces.
  qint64 fileSize() const { return QFile(folder.filePath(QStringLiteral("Evening Walk.mp3"))).size(); }
  // Opens session u1 with nothing received and the given chunk size.
  void scriptSession(qint64 chunk)
  {
    peer.script(ScriptedReply::json(201, R"({"upload_id":"u1","received":0,"chunk_size":)" + QByteArray::number(chunk) + "}"));
  }
  static ScriptedReply held(qint64 received) { return ScriptedReply::json(200, R"({"received":)" + QByteArray::number(received) + "}"); }
  // Counts recorded requests with this method whose path starts with pathStart.
  qsizetype requestsTo(const QByteArray& method, const QString& pathStart) const
  {
    return std::count_if(peer.requests().begin(), peer.requests().end(), [&](const RecordedRequest& request) {
      return request.method == method && request.path.startsWith(pathStart);
    });
  }
};

TEST_F(UploadScreen, AnEmptyFormSaysWhatIsMissingAndSendsNothing)
{
  form->uploadSong();
  EXPECT_EQ(form->audioError(), QStringLiteral("Pick Song is missing"));
  EXPECT_EQ(form->artistError(), QStringLiteral("Artist Name is missing"));
  EXPECT_EQ(form->songNameError(), QStringLiteral("Song Name is missing"));
  // A single message reports the incomplete form, and no upload request reaches the server.
  EXPECT_EQ(messages, QStringList{QStringLiteral("Select a thumbnail and a song first!")});
  flushEvents();
  EXPECT_EQ(requestsTo("POST", QStringLiteral("/song/upload")), 0);
}

TEST_F(UploadScreen, TagsFillOnlyWhatIsEmpty)
{
  // A name typed before the audio is picked is kept over the tag's title.
  form->setSongName(QStringLiteral("My own name"));
  fileChooser->chosen = taggedAudio();
  form->selectAudio();
  ASSERT_TRUE(says(QStringLiteral("Filled in from the song's tags")));
  EXPECT_EQ(form->songName(), QStringLiteral("My own name"));
  EXPECT_EQ(form->artist(), QStringLiteral("Mira"));
  EXPECT_EQ(form->lyrics(), QStringLiteral("la la"));
  EXPECT_TRUE(form->thumbnailSource().startsWith(QStringLiteral("data:"))) << "the tags' cover is the thumbnail";
  EXPECT_EQ(form->audioLabel(), QStringLiteral("tagged.mp3"));
}

// Without tags, the file name without its extension becomes the song name and no "filled in"
// message is shown.
TEST_F(UploadScreen, AnUntaggedFileNamesTheSongWithoutSayingSo)
{
  pickAudio(audioFile(QStringLiteral("Evening Walk.mp3")));
  EXPECT_EQ(form->songName(), QStringLiteral("Evening Walk"));
  flushEvents();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(UploadScreen, ProgressShowsWhileSendingThenTheFormEmpties)
{
  fillForm();
  // Half rounded up, so two pieces always cover the file: 11 bytes give pieces of 6 and 5.
  const qint64 half = (fileSize() + 1) / 2;
  scriptSession(half);
  peer.script(held(half));
  peer.script(held(fileSize()));
  peer.script(ScriptedReply::json(201, R"({"id":"new"})"));
  QStringList shown;
  // Records each state shown while uploading: title, percent text, and whether the bar is
  // indeterminate (~) or determinate (=).
  QObject::connect(form.get(), &UploadSongScreenModel::uploadChanged, [&] {
    if (form->uploading())
      shown << form->progressTitle() + u'|' + form->percentText() + u'|' + (form->progressIndeterminate() ? u'~' : u'=');
  });

  form->uploadSong();
  ASSERT_TRUE(says(QStringLiteral("Song uploaded successfully!")));
  shown.removeDuplicates();
  // A blank indeterminate bar while the session opens, then 0%, 50% and 100% as pieces land, then
  // an indeterminate save while the form is sent.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Uploading the song...| |~"), QStringLiteral("Uploading the song...|0%|~"), QStringLiteral("Uploading the song...|50%|="),
                                QStringLiteral("Uploading the song...|100%|="), QStringLiteral("Saving the song...| |~")}));
  EXPECT_TRUE(form->songName().isEmpty());
  EXPECT_TRUE(form->artist().isEmpty());
  EXPECT_TRUE(form->audioLabel().isEmpty());
  EXPECT_TRUE(form->thumbnailSource().isEmpty());
  // After success every field is cleared and the colour returns to its default.
  EXPECT_EQ(form->colour(), QColor(0x1e, 0x1e, 0x1e));
  EXPECT_FALSE(form->uploading());
}

TEST_F(UploadScreen, CancelEndsAfterThePieceInFlightAndKeepsTheForm)
{
  fillForm();
  const qint64 half = (fileSize() + 1) / 2;
  scriptSession(half);
  peer.script(held(half));
  peer.script(ScriptedReply::empty(204));
  // Cancels as soon as 50% shows, which is after the first piece's reply.
  QObject::connect(form.get(), &UploadSongScreenModel::uploadChanged, [&] {
    if (form->percentText() == QStringLiteral("50%"))
      form->cancelUpload();
  });
  form->uploadSong();
  ASSERT_TRUE(says(QStringLiteral("Upload cancelled.")));
  EXPECT_EQ(form->songName(), QStringLiteral("Evening Walk"));
  EXPECT_FALSE(form->audioLabel().isEmpty());
  // The session is dropped after the cancel, and only one piece was sent.
  EXPECT_TRUE(runUntil([&] { return requestsTo("DELETE", QStringLiteral("/song/uploads/u1")) == 1; }));
  EXPECT_EQ(requestsTo("PUT", QStringLiteral("/song/uploads")), 1);
}

TEST_F(UploadScreen, LeavingTheScreenStopsTheUploadAtItsNextPiece)
{
  fillForm();
  const qint64 half = (fileSize() + 1) / 2;
  scriptSession(half);
  // The piece's reply headers go out but its body is held, so the piece is still in flight when
  // the screen is destroyed.
  peer.script(ScriptedReply::headersThenHold(200, "{\"received\":" + QByteArray::number(half) + "}"));
  peer.script(ScriptedReply::empty(204));
  form->uploadSong();
  ASSERT_TRUE(runUntil([&] { return requestsTo("PUT", QStringLiteral("/song/uploads")) == 1; }));
  form.reset();
  flushEvents();
  // Releasing the body lets the piece finish; the upload then drops the session instead of sending
  // the second piece.
  peer.releaseHeld();
  EXPECT_TRUE(runUntil([&] { return requestsTo("DELETE", QStringLiteral("/song/uploads/u1")) == 1; }));
  EXPECT_EQ(requestsTo("PUT", QStringLiteral("/song/uploads")), 1);
}

}  // namespace
