// New songs through upload sessions: pieces, the create form, the checks of files and fields,
// and what is left on disk afterwards.
#include "server_fixture.h"

#include "support/encoded_audio.h"
#include "support/throwaway_server_options.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Set as the server's chunk size in SetUpTestSuite; tests compare chunk_size against it and send
// one byte more to get 413.
constexpr qint64 pieceBytes = 16 * 1024;
// Written into the cover's text chunk so the served cover can be searched for it; finding it would
// mean the uploaded bytes were passed through.
const QByteArray cameraPosition = "52.3731N 4.8922E";

// A real picture that carries a text chunk, the way photos carry where they were taken.
QByteArray pngCover(QSize size = {8, 8})
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  image.setText(QStringLiteral("Location"), QString::fromLatin1(cameraPosition));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct FormField {
  QByteArray name;
  QByteArray value;
};

// A multipart/form-data body written by hand, so the server is checked against the format
// rather than against the app's own writer.
QByteArray formBody(const QList<FormField>& fields, const QByteArray& cover, const QByteArray& boundary)
{
  // Each text field becomes its own part; the thumbnail part goes last, followed by the closing
  // boundary with its trailing dashes.
  QByteArray body;
  for (const FormField& field : fields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n" + field.value + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"thumbnail\"; filename=\"cover.png\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n" + cover + "\r\n--" + boundary + "--\r\n";
  return body;
}

// One server serves the whole suite, with helpers that speak the upload routes and an owner
// account for each test.
class Uploads : public ServerSuite {
public:
  // Small limits let tests cross them cheaply: 16 KiB pieces, 4 MiB songs, 64 KiB covers and 10
  // seconds of audio.
  static void SetUpTestSuite()
  {
    server::ServerOptions options = throwawayServerOptions();
    options.uploads.chunkBytes = pieceBytes;
    options.uploads.maxSongBytes = 4 * 1024 * 1024;
    options.uploads.maxCoverBytes = 64 * 1024;
    options.mediaCheck.maxDurationMs = 10'000;
    startServer(options);
    // Holds the files ffmpeg writes for tone(); it lives as long as the suite's server.
    encoded = std::make_unique<QTemporaryDir>();
  }
  static void TearDownTestSuite()
  {
    encoded.reset();
    ServerSuite::TearDownTestSuite();
  }

  // Encodes a tone of the given length into the suite's folder and returns its bytes; encoded is
  // null until SetUpTestSuite has run.
  static QByteArray tone(const QString& fileName, const QStringList& encoder, int seconds = 3)
  {
    return fileBytes(encodedTone(encoded->path(), fileName, encoder, seconds));
  }
  static QByteArray mp3() { return tone(QStringLiteral("tone.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}); }

protected:

  // Opens a session declaring only a size; the file name is always song.mp3, whatever format the
  // bytes are.
  ProbeReply open(qint64 size, const QString& token) const
  {
    return http().postJson(QStringLiteral("/song/uploads"), {{QStringLiteral("filename"), QStringLiteral("song.mp3")},
                                                            {QStringLiteral("size"), size}}, token);
  }
  // The offset travels in the query string and must match what the server has received so far.
  ProbeReply piece(const QString& id, qint64 offset, const QByteArray& bytes, const QString& token) const
  {
    return http().send("PUT", QStringLiteral("/song/uploads/%1?offset=%2").arg(id).arg(offset), bytes, token,
                       {{"Content-Type", "application/octet-stream"}});
  }
  // A finished session holding the bytes, sent piece by piece at the server's size.
  QString uploaded(const QByteArray& bytes) const
  {
    const QJsonObject session = open(bytes.size(), owner.token).json();
    const QString id = session.value(QStringLiteral("upload_id")).toString();
    // Pieces follow the chunk_size the server returns, not pieceBytes; for 40 000 bytes at 16 384
    // the offsets are 0, 16 384 and 32 768, the last piece 7 232 bytes.
    const qint64 size = session.value(QStringLiteral("chunk_size")).toInteger();
    for (qint64 offset = 0; offset < bytes.size(); offset += size)
      EXPECT_EQ(piece(id, offset, bytes.mid(offset, size), owner.token).status, 200);
    return id;
  }
  ProbeReply create(const QString& id, const QByteArray& cover = pngCover(), const QByteArray& name = "Tone",
                    const QByteArray& hexCode = "1e90ff", const QString& token = {}) const
  {
    // The boundary carries the id, so each upload's body has its own.
    const QByteArray boundary = "b0undary-" + id.toLatin1();
    return http().send("POST", QStringLiteral("/song/upload"),
                       formBody({{"artist", "Sine"}, {"song_name", name}, {"hex_code", hexCode}, {"upload_id", id.toLatin1()},
                                 {"lyrics", "  la la  "}},
                                cover, boundary),
                       token.isEmpty() ? owner.token : token,
                       {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  }
  int songCount() const
  {
    // Reads the database directly, so a refused create can be checked to have added no row.
    return app().context().db.scalar(QStringLiteral("SELECT COUNT(*) FROM songs WHERE owner_id = ?"), {owner.id}).toInt();
  }
  // An open session keeps its bytes in uploads/<id>.part under the data folder; tests check when
  // that file is removed.
  static bool hasPartFile(const QString& id) { return QFile::exists(dataFolder() + QStringLiteral("/uploads/") + id + QStringLiteral(".part")); }

  static inline std::unique_ptr<QTemporaryDir> encoded;
  // gtest builds the fixture anew for each test, so each test gets a fresh owner with no
  // unfinished uploads.
  Account owner = newAccount();
};

// One audio format: the name labels the test, the encoder arguments go to ffmpeg, and contentType
// is what serving must answer with.
struct FormatCase {
  const char* name;
  const char* fileName;
  QStringList encoder;
  QByteArray contentType;
};

// Lets gtest print a case by its name instead of its fields.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class UploadedFormats : public Uploads, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(UploadedFormats, BecomeSongsServedByteForByteWithRangesAWaveformAndTheirLoudness)
{
  const QByteArray audio = tone(QString::fromLatin1(GetParam().fileName), GetParam().encoder);
  // Fewer bytes than this means ffmpeg failed, so the test stops rather than report upload errors.
  ASSERT_GT(audio.size(), 4000) << "ffmpeg could not encode the tone";

  const QString id = uploaded(audio);
  const ProbeReply created = create(id);
  ASSERT_EQ(created.status, 201) << created.body.toStdString();
  const QJsonObject song = created.json();
  EXPECT_EQ(song.value(QStringLiteral("song_name")).toString(), QStringLiteral("Tone"));
  EXPECT_EQ(song.value(QStringLiteral("hex_code")).toString(), QStringLiteral("1e90ff"));
  EXPECT_TRUE(song.value(QStringLiteral("is_owner")).toBool());
  EXPECT_TRUE(song.value(QStringLiteral("has_lyrics")).toBool());
  const QJsonArray waveform = song.value(QStringLiteral("waveform")).toArray();
  // The reply carries 64 points; point 32 is mid-song, where a steady tone stays loud.
  ASSERT_EQ(waveform.size(), 64);
  EXPECT_GT(waveform[32].toDouble(), 0.5) << "a steady tone is loud all through";
  // ffmpeg's tone is a sine at an eighth of full scale: -21.8 LUFS by EBU R128.
  EXPECT_NEAR(song.value(QStringLiteral("loudness_lufs")).toDouble(-100), -21.8, 1.0);
  EXPECT_NEAR(song.value(QStringLiteral("sample_peak")).toDouble(), 0.125, 0.03);

  const QString audioUrl = song.value(QStringLiteral("song_url")).toString();
  const ProbeReply served = http().get(audioUrl);
  // The stored file is served unchanged, with a content type set by format even though every
  // upload was named song.mp3.
  EXPECT_EQ(served.body, audio);
  EXPECT_EQ(served.header("content-type"), GetParam().contentType);
  // An open-ended range from byte 1000 must give 206 and exactly the rest of the file.
  const ProbeReply tail = http().send("GET", audioUrl, {}, {}, {{"Range", "bytes=1000-"}});
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, audio.mid(1000));
  // Creating the song ends the session and removes its part file.
  EXPECT_FALSE(hasPartFile(id));
}

// Runs the test once per format, naming each run after its case, such as mp3 or flac.
INSTANTIATE_TEST_SUITE_P(
    EveryCommonFormat, UploadedFormats,
    ::testing::Values(FormatCase{"mp3", "tone.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, "audio/mpeg"},
                      FormatCase{"vorbis", "tone.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, "audio/ogg"},
                      FormatCase{"opus", "tone.opus", {QStringLiteral("-c:a"), QStringLiteral("libopus")}, "audio/ogg"},
                      FormatCase{"flac", "tone.flac", {}, "audio/flac"},
                      FormatCase{"aac", "tone.m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}, "audio/mp4"},
                      FormatCase{"wav", "tone.wav", {}, "audio/wav"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Uploads, PiecesGoWhereTheServersCountSays)
{
  const QByteArray audio = mp3();
  const QString id = open(audio.size(), owner.token).json().value(QStringLiteral("upload_id")).toString();
  // Sends the first 1000 bytes; received is where the next piece must start.
  ASSERT_EQ(piece(id, 0, audio.left(1000), owner.token).json().value(QStringLiteral("received")).toInteger(), 1000);

  // Resending at 0 conflicts with the 1000 bytes already held.
  const ProbeReply wrongOffset = piece(id, 0, audio.left(1000), owner.token);
  EXPECT_EQ(wrongOffset.status, 409);
  EXPECT_EQ(wrongOffset.json().value(QStringLiteral("received")).toInteger(), 1000) << "the reply says where to go on";
  // One byte over the piece size is too large, an empty piece and a non-numeric offset are
  // unprocessable, and none of these moves the count, which stays 1000.
  EXPECT_EQ(piece(id, 1000, audio.mid(1000, pieceBytes + 1), owner.token).status, 413);
  EXPECT_EQ(piece(id, 1000, {}, owner.token).status, 422);
  EXPECT_EQ(http().send("PUT", QStringLiteral("/song/uploads/%1?offset=ten").arg(id), "x", owner.token).status, 422);

  const ProbeReply state = http().get(QStringLiteral("/song/uploads/") + id, owner.token);
  EXPECT_EQ(state.json().value(QStringLiteral("received")).toInteger(), 1000);
  EXPECT_EQ(create(id).status, 409) << "an unfinished upload makes no song";

  // A stranger gets 404 on every route, just as for the deleted session below, so another
  // account's upload looks the same as none.
  const Account stranger = newAccount();
  EXPECT_EQ(piece(id, 1000, audio.mid(1000, 10), stranger.token).status, 404);
  EXPECT_EQ(http().get(QStringLiteral("/song/uploads/") + id, stranger.token).status, 404);
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/uploads/") + id, {}, stranger.token).status, 404);
  EXPECT_EQ(create(id, pngCover(), "Tone", "1e90ff", stranger.token).status, 404);
  // A path that climbs out of the uploads route does not reach another endpoint.
  EXPECT_EQ(http().get(QStringLiteral("/song/uploads/../auth/me"), owner.token).status, 404);

  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/uploads/") + id, {}, owner.token).status, 204);
  EXPECT_EQ(http().get(QStringLiteral("/song/uploads/") + id, owner.token).status, 404);
  EXPECT_FALSE(hasPartFile(id));
}

TEST_F(Uploads, APieceCannotGoPastTheDeclaredSize)
{
  const QString id = open(10, owner.token).json().value(QStringLiteral("upload_id")).toString();
  const ProbeReply refused = piece(id, 0, QByteArray(11, 'x'), owner.token);
  EXPECT_EQ(refused.status, 422);
  EXPECT_FALSE(refused.detail().isEmpty());
}

TEST_F(Uploads, OpeningChecksTheSizeAndTheSession)
{
  // Zero bytes is refused as invalid, one byte over the 4 MiB song limit as too large, and no
  // token as unauthenticated.
  EXPECT_EQ(open(0, owner.token).status, 422);
  EXPECT_EQ(open(4 * 1024 * 1024 + 1, owner.token).status, 413);
  EXPECT_EQ(open(100, {}).status, 401);
  const ProbeReply opened = open(100, owner.token);
  EXPECT_EQ(opened.status, 201);
  EXPECT_EQ(opened.json().value(QStringLiteral("received")).toInteger(), 0);
  EXPECT_EQ(opened.json().value(QStringLiteral("chunk_size")).toInteger(), pieceBytes);
}

// Five open sessions are the limit; the sixth gets 429, and deleting any one frees a slot.
TEST_F(Uploads, AnAccountHasFiveUnfinishedUploadsAtOnce)
{
  QStringList ids;
  for (int i = 0; i < 5; ++i)
    ids << open(100, owner.token).json().value(QStringLiteral("upload_id")).toString();
  const ProbeReply refused = open(100, owner.token);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.detail(), QStringLiteral("You have 5 unfinished uploads. Finish or cancel one first."));
  EXPECT_EQ(http().send("DELETE", QStringLiteral("/song/uploads/") + ids.first(), {}, owner.token).status, 204);
  EXPECT_EQ(open(100, owner.token).status, 201) << "a cancelled one makes room";
}

TEST_F(Uploads, FieldAndCoverMistakesLeaveTheUploadForAnotherTry)
{
  const QByteArray audio = mp3();
  const QString id = uploaded(audio);
  // A blank name, a non-hex digit, a three-digit colour, a cover one byte over 64 KiB and an ELF
  // header for a cover are each refused.
  EXPECT_EQ(create(id, pngCover(), "   ").status, 422);
  EXPECT_EQ(create(id, pngCover(), "Tone", "12345g").status, 422);
  EXPECT_EQ(create(id, pngCover(), "Tone", "123").status, 422);
  EXPECT_EQ(create(id, QByteArray(64 * 1024 + 1, 'x')).status, 413);
  const ProbeReply executableCover = create(id, QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(200, '\0'));
  EXPECT_EQ(executableCover.status, 422);
  EXPECT_TRUE(executableCover.detail().contains(QStringLiteral("PNG, JPEG or WebP"))) << executableCover.body.toStdString();

  // Unlike the bad files below, these mistakes keep the session and its part file, so the same id
  // creates the song afterwards.
  const ProbeReply kept = http().get(QStringLiteral("/song/uploads/") + id, owner.token);
  EXPECT_EQ(kept.status, 200);
  EXPECT_EQ(kept.json().value(QStringLiteral("received")).toInteger(), audio.size());
  EXPECT_TRUE(hasPartFile(id));
  EXPECT_EQ(create(id).status, 201);
}

TEST_F(Uploads, TheCoverIsWrittenAnewWithNothingOfTheOriginalPassedOn)
{
  const ProbeReply created = create(uploaded(mp3()));
  ASSERT_EQ(created.status, 201) << created.body.toStdString();
  const ProbeReply cover = http().get(created.json().value(QStringLiteral("thumbnail_url")).toString());
  ASSERT_EQ(cover.status, 200);
  // The served cover lacks the text chunk yet still decodes at 8 by 8.
  EXPECT_FALSE(cover.body.contains(cameraPosition));
  const QImage served = QImage::fromData(cover.body);
  ASSERT_FALSE(served.isNull());
  EXPECT_EQ(served.size(), QSize(8, 8));

  // A few kilobytes of one colour would otherwise come out as megabytes every client fetches.
  const ProbeReply large = create(uploaded(mp3()), pngCover({3000, 1500}));
  ASSERT_EQ(large.status, 201) << large.body.toStdString();
  const QByteArray scaled = http().get(large.json().value(QStringLiteral("thumbnail_url")).toString()).body;
  // A 3000 by 1500 picture comes back at 1024 by 512: the long side shrinks to 1024 and the 2:1
  // shape is kept.
  EXPECT_EQ(QImage::fromData(scaled).size(), QSize(1024, 512));
}

struct BadFileCase {
  const char* name;
  // A function rather than bytes: the cases are built before SetUpTestSuite creates the encoding
  // folder, so encoding waits until the test runs.
  std::function<QByteArray()> audio;
  QByteArray cover;
  QString detail;
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

class BadFiles : public Uploads, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFiles, AreRefusedWithAReasonLeavingNoSongAndNoPartFile)
{
  const BadFileCase& c = GetParam();
  // Counted first, so the check is that this refusal added no song.
  const int songsBefore = songCount();
  const QString id = uploaded(c.audio());
  const ProbeReply refused = create(id, c.cover);
  EXPECT_EQ(refused.status, 422) << refused.body.toStdString();
  EXPECT_TRUE(refused.detail().contains(c.detail)) << refused.body.toStdString();
  EXPECT_EQ(songCount(), songsBefore);
  // A refused file, unlike a refused field, ends the session and removes its bytes.
  EXPECT_FALSE(hasPartFile(id));
}

// Each case uploads its audio in full and then creates; half an MP3 must be called incomplete, a
// 12-second tone passes the 10-second limit, and a cover holding only the PNG signature is refused
// as no picture.
INSTANTIATE_TEST_SUITE_P(
    Uploads, BadFiles,
    ::testing::Values(
        BadFileCase{"text_named_mp3", [] { return QByteArray("These are not the songs you are looking for.\n").repeated(200); },
                    pngCover(), QStringLiteral("not audio")},
        BadFileCase{"mp3_cut_in_half", [] { const QByteArray a = Uploads::mp3(); return a.left(a.size() / 2); }, pngCover(),
                    QStringLiteral("incomplete")},
        BadFileCase{"mp3_head_only", [] { return Uploads::mp3().left(600); }, pngCover(), QString()},
        // Players stream none of the other codecs a WAV file may hold.
        BadFileCase{"wav_of_adpcm", [] { return Uploads::tone(QStringLiteral("tone.wav"), {QStringLiteral("-c:a"), QStringLiteral("adpcm_ms")}); },
                    pngCover(), QStringLiteral("not audio")},
        BadFileCase{"longer_than_the_server_takes",
                    [] { return Uploads::tone(QStringLiteral("long.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 12); },
                    pngCover(), QStringLiteral("up to 10 seconds")},
        // Decoding costs by the sample: rates past any studio's are refused before any is.
        BadFileCase{"sample_rate_past_any_studio",
                    [] { return Uploads::tone(QStringLiteral("fast.wav"), {QStringLiteral("-ar"), QStringLiteral("384000")}, 1); },
                    pngCover(), QStringLiteral("sample rate is above 192 kHz")},
        BadFileCase{"cover_that_only_begins_like_a_png", [] { return Uploads::mp3(); },
                    QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p'), QStringLiteral("PNG, JPEG or WebP")}),
    [](const auto& info) { return std::string(info.param.name); });

// The session survives 23 idle hours and is gone, with its part file, after 25; purgeExpired runs
// by hand after each clock jump.
TEST_F(Uploads, IdleSessionsExpireWithTheirPartFiles)
{
  const QString id = open(100, owner.token).json().value(QStringLiteral("upload_id")).toString();
  ASSERT_TRUE(hasPartFile(id));
  advanceServerClock(23 * 60 * 60);
  app().purgeExpired();
  EXPECT_EQ(http().get(QStringLiteral("/song/uploads/") + id, owner.token).status, 200);
  advanceServerClock(2 * 60 * 60);
  app().purgeExpired();
  EXPECT_EQ(http().get(QStringLiteral("/song/uploads/") + id, owner.token).status, 404);
  EXPECT_FALSE(hasPartFile(id));
}

}  // namespace
