/*
 * Serves the song-upload routes. A signed-in user opens an upload session with a declared file
 * name and size, sends the audio in pieces at byte offsets, may query or drop the session, and
 * then posts a multipart form that turns the finished session into a song. The form's texts and
 * cover are checked first on the serving thread; only after that is the user's check turn taken
 * and the session's file claimed. The media check runs on a worker and writes into a shared
 * Verdict. A second callback, back on the serving thread, then either refuses with 422 or builds a
 * NewSong from the form and the probed audio and stores it.
 */
#include "uploads_api.h"

#include "http/body_reader.h"
#include "http/multipart.h"
#include "media/media_check.h"
#include "media/image_kind.h"
#include "songs/song_fields.h"
#include "songs/song_json.h"

#include <QFile>

namespace orvane::server {

namespace {

// The texts and the cover of the create form, checked before the upload is judged, so a
// correctable mistake costs no upload.
struct SongForm {
  // Names the upload session whose finished file becomes the song's audio.
  QString uploadId;
  QString name;
  QString artist;
  QString hexCode;
  QString lyrics;
  QByteArray cover;
};

// A field that was not sent gives a default FormPart with an empty body, so each checker receives
// empty text rather than a failed lookup.
QString partText(const QHash<QString, FormPart>& parts, const QString& field)
{
  return QString::fromUtf8(parts.value(field).body);
}

SongForm readSongForm(const Request& request, qint64 maxCoverBytes)
{
  QHash<QString, FormPart> parts;
  // QHash::insert replaces an existing key, so when two parts share a name the later one wins.
  for (FormPart& part : readFormParts(request.header("content-type"), request.body))
    parts.insert(part.name, std::move(part));
  SongForm form;
  form.uploadId = checkedSongText(QStringLiteral("upload_id"), partText(parts, QStringLiteral("upload_id")));
  form.name = checkedSongText(QStringLiteral("song_name"), partText(parts, QStringLiteral("song_name")));
  form.artist = checkedSongText(QStringLiteral("artist"), partText(parts, QStringLiteral("artist")));
  // Only the hex code is trimmed before it is checked; the other texts go to their checkers
  // exactly as sent.
  form.hexCode = checkedHexCode(QStringLiteral("hex_code"), partText(parts, QStringLiteral("hex_code")).trimmed());
  form.lyrics = checkedLyrics(QStringLiteral("lyrics"), partText(parts, QStringLiteral("lyrics")));
  const FormPart thumbnail = parts.value(QStringLiteral("thumbnail"));
  // A part sent without a file name counts as no cover, and so does one with an empty body.
  if (!thumbnail.fileName || thumbnail.body.isEmpty())
    throw valueError(QStringLiteral("thumbnail"), QStringLiteral("a cover image is required"));
  // The message rounds down to whole mebibytes: with a limit of 5.5 MiB it reports 5 MB.
  if (thumbnail.body.size() > maxCoverBytes)
    throw HttpError(413, QStringLiteral("The cover is too large (at most %1 MB)").arg(maxCoverBytes / UploadLimits::mebibyte));
  // Told at once by its first bytes; whether it really is one, the media check finds out.
  if (!imageExtensionOf(thumbnail.body))
    throw HttpError(422, QStringLiteral("The cover must be a PNG, JPEG or WebP image."));
  form.cover = thumbnail.body;
  return form;
}

// What the worker found out about the audio, handed back to the serving thread.
struct Verdict {
  // Left empty when the check refused the file, in which case refusal holds the reason sent back
  // to the client.
  std::optional<CheckedMedia> media;
  QString refusal;
};

}  // namespace

void UploadsApi::addRoutes(Router& router)
{
  router.add("POST", QStringLiteral("/song/uploads"), Access::signedIn, [this](Request& r) { return open(r); });
  // Each piece's body may be at most chunkBytes.
  router.add("PUT", QStringLiteral("/song/uploads/{id}"), Access::signedIn, [this](Request& r) { return appendPiece(r); },
             limits_.chunkBytes);
  router.add("GET", QStringLiteral("/song/uploads/{id}"), Access::signedIn, [this](Request& r) { return state(r); });
  router.add("DELETE", QStringLiteral("/song/uploads/{id}"), Access::signedIn, [this](Request& r) { return drop(r); });
  // The form carries the cover and the texts (lyrics up to 20,000 characters of up to 4 bytes).
  router.add("POST", QStringLiteral("/song/upload"), Access::signedIn, [this](Request& r) { return createSong(r); },
             limits_.maxCoverBytes + UploadLimits::mebibyte);
}

Response UploadsApi::open(Request& request)
{
  const BodyReader body(request);
  const QString fileName = body.text(QStringLiteral("filename"));
  const qint64 size = body.integer(QStringLiteral("size"));
  // A quota of zero or less turns the check off. Stored songs and the sizes declared by still-open
  // sessions both count: with a 100 MiB quota, 80 MiB stored, 15 MiB declared and 10 MiB asked
  // for, the total is 105 MiB, which is refused.
  if (limits_.quotaBytes > 0 &&
      songs_.storedBytesOf(request.userId) + sessions_.declaredBytesOf(request.userId) + size > limits_.quotaBytes) {
    throw HttpError(413, QStringLiteral("Your storage is full (at most %1 MB). Delete songs to make room.")
                             .arg(limits_.quotaBytes / UploadLimits::mebibyte));
  }
  const UploadSession session = sessions_.open(request.userId, fileName, size);
  return Response::json(201, QJsonDocument(session.toJson()));
}

Response UploadsApi::appendPiece(Request& request)
{
  bool isNumber = false;
  // A missing or non-numeric offset leaves isNumber false and is refused here, before the session
  // is touched.
  const qint64 offset = request.query.queryItemValue(QStringLiteral("offset")).toLongLong(&isNumber);
  if (!isNumber || offset < 0)
    throw HttpError(422, QStringLiteral("The offset must be a whole number of bytes"));
  const UploadSession session = sessions_.append(request.userId, request.pathArguments.value(0), offset, request.body);
  return Response::json(200, QJsonDocument(session.toJson()));
}

Response UploadsApi::state(Request& request)
{
  return Response::json(200, QJsonDocument(sessions_.find(request.userId, request.pathArguments.value(0)).toJson()));
}

Response UploadsApi::drop(Request& request)
{
  sessions_.drop(request.userId, request.pathArguments.value(0));
  return Response::noContent();
}

Response UploadsApi::createSong(Request& request)
{
  const QString userId = request.userId;
  const SongForm form = readSongForm(request, limits_.maxCoverBytes);
  // A null turn means this user already has a check running, so only one song per user is checked
  // at a time.
  const std::shared_ptr<UploadChecks::Turn> turn = checks_.take(userId);
  if (!turn)
    throw HttpError(429, QStringLiteral("Another of your songs is being checked. Try again when it is done."));
  // From here the upload is used up, whatever the outcome: audio that cannot be played will not
  // become playable by sending it again, and a refused file leaves nothing behind (the turn
  // removes it on every way out).
  const QString partPath = sessions_.take(userId, form.uploadId);
  // Both callbacks below capture turn, which keeps it alive until the serving-side callback has
  // finished.
  turn->ownFile(partPath);
  // Shared between the worker and the serving callback; the shared_ptr keeps it alive across the
  // thread hand-off.
  auto verdict = std::make_shared<Verdict>();
  return Response::afterWorker(
      [partPath, verdict, turn, cover = form.cover, mediaCheck = mediaCheck_] {
        try {
          verdict->media = checkMedia(mediaCheck, partPath, cover);
        } catch (const MediaRefused& refused) {
          // Only a MediaRefused is turned into a refusal here; any other exception leaves this
          // handler.
          verdict->refusal = refused.reason();
        }
        return QVariant();
      },
      [this, userId, form, partPath, verdict, turn](const QVariant&) {
        // A refusal becomes a 422 response carrying the check's own reason.
        if (!verdict->media)
          throw HttpError(422, verdict->refusal);
        NewSong song;
        song.ownerId = userId;
        song.name = form.name;
        song.artist = form.artist;
        song.hexCode = form.hexCode;
        song.lyrics = form.lyrics;
        song.audioFile = partPath;
        song.audioExtension = verdict->media->audio.extension;
        song.cover = verdict->media->cover->bytes;
        song.coverExtension = verdict->media->cover->extension;
        song.waveform = verdict->media->audio.waveform;
        song.loudnessLufs = verdict->media->audio.loudnessLufs;
        song.samplePeak = verdict->media->audio.samplePeak;
        const ProbedAudio& audio = verdict->media->audio;
        song.tags = SongTags{audio.tags.album, audio.tags.albumArtist, audio.tags.track, audio.tags.disc,
                             audio.tags.year,  audio.tags.genre,       audio.durationMs};
        // The new song is read back as its owner, so the response shows it the way its owner sees
        // it.
        const QString id = songs_.create(song);
        return Response::json(201, QJsonDocument(songJson(songs_.find(id, userId))));
      },
      SlowWork::mediaAnalysis);
}

}  // namespace orvane::server
