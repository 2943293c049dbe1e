/*
 * Keeps resumable uploads. Each session is a row in upload_sessions holding the declared size, the
 * bytes received and the chunk size, and it is paired with a part file named after the session id.
 * open creates both; append writes pieces strictly in order at the received count; take or drop
 * ends the session. purgeExpired sweeps out idle rows and part files that no row claims. append,
 * drop, take and purgeExpired all hold the same mutex, so the row's count and the file stay in
 * step.
 */
#include "upload_sessions.h"

#include "http/http_error.h"
#include "security/crypto.h"
#include "storage/store_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlQuery>

namespace orvane::server {

namespace {

NotFound unknownUpload() { return NotFound(QStringLiteral("Upload not found")); }

bool isSessionId(const QString& id)
{
  // Only 32 lowercase hex characters pass, so an id containing a slash or ".." never reaches
  // partPath.
  static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
  return shape.match(id).hasMatch();
}

}  // namespace

QJsonObject UploadSession::toJson() const
{
  return {{QStringLiteral("upload_id"), id},
          {QStringLiteral("received"), received},
          {QStringLiteral("chunk_size"), chunkSize}};
}

QString UploadSessions::folder() const { return context_.dataFolder + QStringLiteral("/uploads"); }

QString UploadSessions::partPath(const QString& id) const { return folder() + u'/' + id + QStringLiteral(".part"); }

UploadSession UploadSessions::open(const QString& ownerId, const QString& fileName, qint64 size)
{
  // A size of zero or below is refused before the size limit is checked.
  if (size < 1)
    throw HttpError(422, QStringLiteral("The song file is empty."));
  if (size > limits_.maxSongBytes)
    throw HttpError(413, QStringLiteral("The song is too large (at most %1 MB)").arg(limits_.maxSongBytes / UploadLimits::mebibyte));
  // Every open session of the owner is counted, so with the default limit of 5 the sixth open gets
  // 429.
  const int unfinished =
      context_.db.scalar(QStringLiteral("SELECT COUNT(*) FROM upload_sessions WHERE owner_id = ?"), {ownerId}).toInt();
  if (unfinished >= limits_.unfinishedPerAccount)
    throw HttpError(429, QStringLiteral("You have %1 unfinished uploads. Finish or cancel one first.").arg(unfinished));
  // The chunk size is stored in the row, and append checks pieces against that stored value, not
  // against the current limit.
  const UploadSession session{crypto::randomHex(16), size, 0, limits_.chunkBytes};
  QDir().mkpath(folder());
  QFile part(partPath(session.id));
  // The empty part file is created before the row is inserted. If the insert then throws, the file
  // is left without a row until purgeExpired removes it.
  if (!part.open(QIODevice::WriteOnly))
    throw std::runtime_error("Cannot create an upload's part file");
  context_.db.run(QStringLiteral("INSERT INTO upload_sessions (id, owner_id, file_name, size, received, chunk_size, updated_at) "
                                 "VALUES (?, ?, ?, ?, 0, ?, ?)"),
                  {session.id, ownerId, fileName, size, session.chunkSize, context_.nowSeconds()});
  return session;
}

qint64 UploadSessions::declaredBytesOf(const QString& ownerId) const
{
  return context_.db.scalar(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM upload_sessions WHERE owner_id = ?"), {ownerId})
      .toLongLong();
}

UploadSession UploadSessions::find(const QString& ownerId, const QString& id) const
{
  // A malformed id gets the same 404 as an unknown one.
  if (!isSessionId(id))
    throw unknownUpload();
  // The owner is part of the WHERE clause, so another account's session id also gives 404.
  QSqlQuery row = context_.db.run(QStringLiteral("SELECT size, received, chunk_size FROM upload_sessions WHERE id = ? AND owner_id = ?"),
                                  {id, ownerId});
  if (!row.next())
    throw unknownUpload();
  return {id, row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong()};
}

UploadSession UploadSessions::append(const QString& ownerId, const QString& id, qint64 offset, const QByteArray& piece)
{
  // The lock covers both the lookup and the write, so the received count cannot change between the
  // check and the append.
  const QMutexLocker oneAtATime(&changing_);
  UploadSession session = find(ownerId, id);
  // Pieces must arrive in order. If 8388608 bytes are held, a retry of the piece at offset 4194304
  // gets 409 carrying received 8388608, and the client resumes from there.
  if (offset != session.received)
    throw HttpError(Response::json(409, QJsonDocument(QJsonObject{
                                            {QStringLiteral("detail"), QStringLiteral("The piece does not start at the bytes held")},
                                            {QStringLiteral("received"), session.received}})));
  if (piece.isEmpty())
    throw HttpError(422, QStringLiteral("The piece is empty"));
  if (piece.size() > session.chunkSize)
    throw HttpError(413, QStringLiteral("The piece is larger than the chunk size of %1 bytes").arg(session.chunkSize));
  // With size 10 and 8 bytes received, a 3-byte piece is refused because 8 + 3 > 10.
  if (offset + piece.size() > session.size)
    throw HttpError(422, QStringLiteral("The piece goes past the declared size of %1 bytes").arg(session.size));

  QFile part(partPath(id));
  if (!part.open(QIODevice::ReadWrite))
    throw std::runtime_error("Cannot open an upload's part file");
  // The file may hold bytes of a piece whose count never reached the table (a crash between the
  // two): the table's number is the truth.
  const bool written = part.resize(session.received) && part.seek(session.received) &&
                       part.write(piece) == piece.size() && part.flush();
  // On failure the file is cut back to the held count and the row is left as it was, so the client
  // can resend the same offset.
  if (!written) {
    part.resize(session.received);
    throw HttpError(507, QStringLiteral("The server has no room for the upload"));
  }
  session.received += piece.size();
  // updated_at is refreshed on every piece, and purgeExpired measures idleness from it.
  context_.db.run(QStringLiteral("UPDATE upload_sessions SET received = ?, updated_at = ? WHERE id = ?"),
                  {session.received, context_.nowSeconds(), id});
  return session;
}

void UploadSessions::drop(const QString& ownerId, const QString& id)
{
  const QMutexLocker oneAtATime(&changing_);
  // find throws 404 for an id the caller does not own, so nothing is deleted in that case.
  find(ownerId, id);
  context_.db.run(QStringLiteral("DELETE FROM upload_sessions WHERE id = ?"), {id});
  QFile::remove(partPath(id));
}

QString UploadSessions::take(const QString& ownerId, const QString& id)
{
  const QMutexLocker oneAtATime(&changing_);
  const UploadSession session = find(ownerId, id);
  // Complete means received equals the declared size.
  if (!session.complete())
    throw Conflict(QStringLiteral("The upload is not complete: %1 of %2 bytes received").arg(session.received).arg(session.size));
  // Only the row goes; the part file stays. It then looks like an orphan, and the file's recent
  // modification time keeps purgeExpired from removing it straight away.
  context_.db.run(QStringLiteral("DELETE FROM upload_sessions WHERE id = ?"), {id});
  return partPath(id);
}

void UploadSessions::purgeExpired()
{
  const QMutexLocker oneAtATime(&changing_);
  // With the default 24 hours, any session last touched more than 86400 seconds ago is expired.
  const qint64 oldest = context_.nowSeconds() - limits_.idleSeconds;
  QSqlQuery expired = context_.db.run(QStringLiteral("SELECT id FROM upload_sessions WHERE updated_at < ?"), {oldest});
  // Files are removed while the rows still give their ids; the rows are deleted afterwards using
  // the same cutoff.
  while (expired.next())
    QFile::remove(partPath(expired.value(0).toString()));
  context_.db.run(QStringLiteral("DELETE FROM upload_sessions WHERE updated_at < ?"), {oldest});
  // Part files of sessions that went with their account, or of a create the server did not
  // finish; a young one may be a song being created right now.
  const QFileInfoList parts = QDir(folder()).entryInfoList({QStringLiteral("*.part")}, QDir::Files);
  for (const QFileInfo& part : parts) {
    // completeBaseName turns "abc.part" into "abc", which is the session id to look up.
    const QString id = part.completeBaseName();
    const bool known = context_.db.scalar(QStringLiteral("SELECT 1 FROM upload_sessions WHERE id = ?"), {id}).isValid();
    // A file that no row claims is judged by its own modification time against the same cutoff.
    if (!known && part.lastModified().toSecsSinceEpoch() < oldest)
      QFile::remove(part.absoluteFilePath());
  }
}

}  // namespace orvane::server
