// The two stages of a new song: the audio in pieces into an upload session, then the form that
// turns the finished session into a song.
#include "songs_repository.h"

#include "chunk_source.h"

#include "core/constants/server_constats.h"
#include "core/failure/errors.h"
#include "core/network/json_reading.h"
#include "core/network/http_connection.h"
#include "core/network/reply_waiting.h"
#include "core/utils/delete_later.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

namespace orvane {

namespace {

using namespace std::chrono_literals;

// Passed as the fallback text to AppFailure::fromResponse for every failed upload reply in this
// file.
const QString uploadFallback = QStringLiteral("Upload failed, please try again.");
// Time limits for opening a session, sending one piece, asking the session state and dropping a
// cancelled session. The final form is sent with no limit.
constexpr Milliseconds openLimit = 15s;
constexpr Milliseconds pieceLimit = 30s;
constexpr Milliseconds stateLimit = 15s;
constexpr Milliseconds dropLimit = 15s;
// Six transport failures without a 200 reply in between end the upload.
constexpr int failuresToGiveUp = 6;

// Ends an upload early with the failure the caller is given.
class UploadFailure : public std::runtime_error {
public:
  explicit UploadFailure(AppFailure failure) : std::runtime_error("upload failed"), failure_(std::move(failure)) {}
  static UploadFailure fromResponse(const ApiReply& reply)
  {
    return UploadFailure(AppFailure::fromResponse(reply.status, reply.body, uploadFallback));
  }
  static UploadFailure cancelled() { return UploadFailure(AppFailure{QStringLiteral("Upload cancelled.")}); }
  static UploadFailure keepsFailing()
  {
    return UploadFailure(AppFailure{QStringLiteral("The connection keeps failing. Check your internet and try again.")});
  }
  // The server named a piece size or a count no upload can follow.
  static UploadFailure impossibleAnswer()
  {
    return UploadFailure(AppFailure{QStringLiteral("The server gave an impossible upload state. Please try again later.")});
  }
  const AppFailure& failure() const { return failure_; }

private:
  AppFailure failure_;
};

// The server's view of an upload session: its id, how many bytes it already holds, and the size of
// piece it takes.
struct UploadSession {
  QString uploadId;
  qint64 received = 0;
  qint64 chunkSize = 0;

  static UploadSession fromMap(const QJsonObject& map)
  {
    const UploadSession session{textAt(map, "upload_id", "upload session"), integerAt(map, "received", "upload session"),
                                integerAt(map, "chunk_size", "upload session")};
    // An empty id could not name the session in later paths, so it is rejected as a shape error.
    if (session.uploadId.isEmpty())
      throw ShapeError(QStringLiteral("Unexpected upload session from the server: no \"upload_id\"."));
    return session;
  }
};

// One connection for the whole upload, so pieces reuse it. Shared with a drop request that
// outlives the upload.
using UploadClient = std::shared_ptr<HttpConnection>;

// The custom deleter runs when the last holder lets go, which is either the upload or a
// discardUpload still in flight.
UploadClient newUploadClient(Clock& clock) { return UploadClient(new HttpConnection(clock), DeleteLater{}); }

QString uploadPath(const QString& uploadId)
{
  // The id is percent-encoded so that a slash or other reserved character in it stays inside one
  // path segment.
  return QStringLiteral("/song/uploads/") + QString::fromLatin1(QUrl::toPercentEncoding(uploadId));
}

// An upload outlives its screen and may outlive the session; its requests go to the server its
// token belongs to, never to one chosen on a sign-in screen since.
struct Credentials {
  QString server;
  QString token;
};

ApiRequest authorized(QByteArray method, QString path, const Credentials& credentials)
{
  ApiRequest request{std::move(method), std::move(path)};
  request.token = credentials.token;
  request.server = credentials.server;
  return request;
}

// The request by the API's conventions (address, token, JSON type for a JSON body); a body of
// another type brings its own.
QCoro::Task<ApiReply> send(HttpConnection& client, ApiRequest request, std::optional<Milliseconds> limit,
                           QList<HttpConnection::BodyPart> body = {}, const QByteArray& contentType = {})
{
  // Header conventions come from networkRequestOf, but the request goes out through the shared
  // HttpConnection. An explicit contentType replaces any Content-Type those conventions set.
  const QNetworkRequest conventions = networkRequestOf(request);
  HttpConnection::Headers headers;
  for (const QByteArray& name : conventions.rawHeaderList()) {
    if (!contentType.isEmpty() && name.compare("content-type", Qt::CaseInsensitive) == 0)
      continue;
    headers.append({name, conventions.rawHeader(name)});
  }
  if (!contentType.isEmpty())
    headers.append({"Content-Type", contentType});
  // A JSON body on the request replaces any body parts passed in.
  if (request.body)
    body = {HttpConnection::BodyPart{encodeJsonObject(*request.body)}};
  auto exchange = client.send(request.method, conventions.url(), std::move(headers), std::move(body), limit);
  co_return co_await std::move(exchange);
}

// The bytes the server holds by a reply, checked against the file's size.
qint64 receivedIn(const ApiReply& reply, qint64 size)
{
  // A count below zero or above the file size could never be resumed from, so it ends the upload
  // instead of being used.
  const qint64 received = integerAt(reply.jsonObject(), "received", "upload state");
  if (received < 0 || received > size)
    throw UploadFailure::impossibleAnswer();
  return received;
}

// Started without being awaited; the task holds its own copies of client, credentials and id, so
// it can finish after the Upload is gone. Every failure is swallowed.
QCoro::Task<> discardUpload(UploadClient client, Credentials credentials, QString uploadId)
{
  try {
    auto dropped = send(*client, authorized("DELETE", uploadPath(uploadId), credentials), dropLimit);
    co_await std::move(dropped);
  } catch (...) {
    // The server drops forgotten sessions by itself in time.
  }
}

// A form field name or file name inside a quoted header parameter, as browsers write it.
QByteArray quotedParameter(const QString& text)
{
  // Percent-escapes the quote and the line breaks, which would otherwise end the parameter or the
  // header; every other byte goes as UTF-8.
  QByteArray utf8 = text.toUtf8();
  return utf8.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
}

// A multipart/form-data body (RFC 7578) of text fields and one file part, the file streamed
// from disk when it has a path.
class FormBody {
public:
  // A random 64-bit boundary written in hexadecimal, so it is unlikely to turn up inside a field
  // or the cover bytes.
  FormBody() : boundary_("orvane-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)) {}

  QByteArray contentType() const { return "multipart/form-data; boundary=" + boundary_; }

  void addText(const QString& name, const QString& value)
  {
    // Text fields are collected in order and only go out as the start of the head built by
    // withFile.
    text_ += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + quotedParameter(name) + "\"\r\n\r\n" +
             value.toUtf8() + "\r\n";
  }
  // Throws std::runtime_error when the file cannot be read.
  QList<HttpConnection::BodyPart> withFile(const QString& name, const PickedFile& file) const
  {
    // The head copies text_ as it is at this call, so every addText must come before withFile.
    const QByteArray head = text_ + "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + quotedParameter(name) +
                            "\"; filename=\"" + quotedParameter(file.name()) +
                            "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const QByteArray tail = "\r\n--" + boundary_ + "--\r\n";
    HttpConnection::BodyPart content;
    if (const std::optional<QString> path = file.path()) {
      // A file with a path is streamed from disk with its size known up front; otherwise its bytes
      // are read whole into memory.
      auto device = std::make_shared<QFile>(*path);
      if (!device->open(QIODevice::ReadOnly))
        throw std::runtime_error((QStringLiteral("Cannot read the cover image: ") + device->errorString()).toStdString());
      content.deviceSize = device->size();
      content.device = std::move(device);
    } else {
      content.bytes = file.readAll();
    }
    return {HttpConnection::BodyPart{head}, content, HttpConnection::BodyPart{tail}};
  }

private:
  QByteArray boundary_;
  QByteArray text_;
};

class Upload {
public:
  // The credentials are fixed here from the current server address and the request's token, so
  // later sign-in changes do not redirect this upload.
  Upload(Clock& clock, RetryDelay retryDelay, SongUpload request)
      : clock_(clock),
        retryDelay_(std::move(retryDelay)),
        request_(std::move(request)),
        credentials_{ServerConstats::productionUrl(), request_.token}
  {
  }

  // Opens the audio, sends it in pieces, reports a progress of nullopt once every byte is in, and
  // then creates the song. Each failure becomes the returned outcome instead of an exception.
  QCoro::Task<Outcome<QJsonObject>> run()
  {
    std::optional<Outcome<QJsonObject>> result;
    try {
      source_ = ChunkSource::open(request_.audio);
      auto sending = sendInPieces();
      const QString uploadId = co_await std::move(sending);
      report(std::nullopt);
      auto creating = createSong(uploadId);
      result = co_await std::move(creating);
    } catch (const UploadFailure& failure) {
      result = failure.failure();
    } catch (const std::exception& error) {
      result = AppFailure::fromError(error, false);
    }
    // The source is closed whether the upload succeeded or not.
    if (source_)
      source_->close();
    // heldUploadId_ is set only between start and a successful createSong. The session is dropped
    // on the server only when the user cancelled, not after other failures.
    if (heldUploadId_ && request_.cancelToken->cancelled())
      discardUpload(client_, credentials_, *heldUploadId_);
    // Each path through the try or a catch above sets result.
    co_return *result;
  }

private:
  void report(std::optional<double> progress) const
  {
    if (request_.onProgress)
      request_.onProgress(progress);
  }
  void reportReceived(qint64 received) const
  {
    // Progress as a fraction: 3 MiB received of a 12 MiB file reports 0.25.
    report(static_cast<double>(received) / static_cast<double>(source_->size()));
  }

  // Asks the server for a session for this file's name and size. A transport error here becomes an
  // UploadFailure at once, so opening is never retried the way pieces are.
  QCoro::Task<UploadSession> start()
  {
    ApiRequest request = authorized("POST", QStringLiteral("/song/uploads"), credentials_);
    request.body = JsonFields{{QStringLiteral("filename"), request_.audio.name()},
                              {QStringLiteral("size"), static_cast<double>(source_->size())}};
    ApiReply reply;
    try {
      auto opening = send(*client_, std::move(request), openLimit);
      reply = co_await std::move(opening);
    } catch (const std::exception& error) {
      throw UploadFailure(AppFailure::fromError(error, false));
    }
    if (reply.status != 201)
      throw UploadFailure::fromResponse(reply);
    const UploadSession session = UploadSession::fromMap(reply.jsonObject());
    // A piece size of zero would never advance, and a count outside 0..size could not be resumed
    // from, so both end the upload.
    if (session.chunkSize <= 0 || session.received < 0 || session.received > source_->size())
      throw UploadFailure::impossibleAnswer();
    // Kept so that a cancel can drop the session on the server.
    heldUploadId_ = session.uploadId;
    co_return session;
  }

  QCoro::Task<QString> sendInPieces()
  {
    auto opening = start();
    UploadSession session = co_await std::move(opening);
    const qint64 size = source_->size();
    reportReceived(session.received);
    // A session that already holds bytes resumes from the server's count, not from zero.
    qint64 offset = session.received;
    int failures = 0;
    bool restarted = false;

    while (offset < size) {
      if (request_.cancelToken->cancelled())
        throw UploadFailure::cancelled();
      // When the server takes each piece whole, a 10 MiB file with 4 MiB pieces sends pieces at 0,
      // 4 and 8 MiB, and the last one is 2 MiB long.
      const QByteArray piece = source_->read(offset, std::min(session.chunkSize, size - offset));
      ApiRequest request = authorized("PUT", uploadPath(session.uploadId), credentials_);
      request.query.append({QStringLiteral("offset"), QString::number(offset)});
      try {
        auto sending = send(*client_, std::move(request), pieceLimit, {HttpConnection::BodyPart{piece}}, "application/octet-stream");
        const ApiReply reply = co_await std::move(sending);
        // A 409 reply moves the offset to the server's count, just as a 200 does, but only a 200
        // clears the failure count.
        if (reply.status == 200 || reply.status == 409) {
          const qint64 received = receivedIn(reply, size);
          if (reply.status == 200)
            failures = 0;
          reportReceived(received);
          offset = received;
        } else if (reply.status == 404 && !restarted) {
          auto reopening = start();
          session = co_await std::move(reopening);
          report(0.0);
          offset = 0;
          restarted = true;
        } else {
          throw UploadFailure::fromResponse(reply);
        }
      } catch (const TransportError&) {
        ++failures;
      }
      // A 409 that follows transport failures keeps the count above zero, so the wait and the
      // state query run again.
      if (failures == 0)
        continue;
      if (failures >= failuresToGiveUp)
        throw UploadFailure::keepsFailing();
      // The number of failures so far picks the delay passed to retryDelay_.
      co_await clock_.sleep(retryDelay_(failures));
      // A stop asked for during the wait asks the server nothing more.
      if (request_.cancelToken->cancelled())
        throw UploadFailure::cancelled();
      offset = co_await askedOffset(session.uploadId, offset);
    }
    co_return session.uploadId;
  }

  // The server's count after a failure, or the offset as it was when the server cannot say.
  QCoro::Task<qint64> askedOffset(const QString& uploadId, qint64 offset)
  {
    // A status other than 200, or any error besides UploadFailure, keeps the offset as it was. An
    // UploadFailure from an impossible count is rethrown and ends the upload.
    try {
      auto asking = send(*client_, authorized("GET", uploadPath(uploadId), credentials_), stateLimit);
      const ApiReply reply = co_await std::move(asking);
      if (reply.status != 200)
        co_return offset;
      const qint64 received = receivedIn(reply, source_->size());
      reportReceived(received);
      co_return received;
    } catch (const UploadFailure&) {
      throw;
    } catch (const std::exception&) {
      co_return offset;
    }
  }

  // Sends the text fields and the cover as one multipart form naming the finished session, with no
  // time limit.
  QCoro::Task<Outcome<QJsonObject>> createSong(const QString& uploadId)
  {
    FormBody form;
    form.addText(QStringLiteral("artist"), request_.artist);
    form.addText(QStringLiteral("song_name"), request_.songName);
    form.addText(QStringLiteral("hex_code"), request_.hexCode);
    form.addText(QStringLiteral("upload_id"), uploadId);
    // Lyrics are sent trimmed, and only when some text is left after trimming.
    if (const QString lyrics = request_.lyrics.trimmed(); !lyrics.isEmpty())
      form.addText(QStringLiteral("lyrics"), lyrics);
    auto creating = send(*client_, authorized("POST", QStringLiteral("/song/upload"), credentials_), std::nullopt,
                         form.withFile(QStringLiteral("thumbnail"), request_.thumbnail), form.contentType());
    const ApiReply answer = co_await std::move(creating);
    // A rejected form keeps heldUploadId_, so a cancel seen afterwards in run still drops the
    // session.
    if (answer.status != 201)
      co_return AppFailure::fromResponse(answer.status, answer.body, uploadFallback);
    // The session has become a song, so it must no longer be discarded.
    heldUploadId_.reset();
    co_return answer.jsonObject();
  }

  Clock& clock_;
  RetryDelay retryDelay_;
  SongUpload request_;
  Credentials credentials_;
  // Members are initialised in declaration order, so clock_ is already bound when this runs.
  UploadClient client_ = newUploadClient(clock_);
  std::unique_ptr<ChunkSource> source_;
  std::optional<QString> heldUploadId_;
};

QCoro::Task<Outcome<QJsonObject>> runUpload(Clock& clock, RetryDelay retryDelay, SongUpload request)
{
  // The Upload lives in this coroutine's frame, so it stays alive until run has finished.
  Upload upload(clock, std::move(retryDelay), std::move(request));
  auto running = upload.run();
  co_return co_await std::move(running);
}

}  // namespace

Milliseconds defaultRetryDelay(int failures)
{
  // The delay doubles from one second with each failure: 0 failures give 1 s, 1 gives 2 s, 2 gives
  // 4 s, 3 gives 8 s, and 4 or more give 16 s, which is capped to 15 s.
  return std::min<Milliseconds>(Milliseconds(1000LL << std::clamp(failures, 0, 4)), 15s);
}

QCoro::Task<Outcome<QJsonObject>> SongsRepository::uploadSong(SongUpload upload)
{
  // The upload may outlive this repository (its screen was left): it takes what it needs along.
  return runUpload(clock_, retryDelay_, std::move(upload));
}

}  // namespace orvane
