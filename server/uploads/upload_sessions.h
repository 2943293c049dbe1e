#pragma once

#include "server_context.h"
#include "upload_limits.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

namespace orvane::server {

struct UploadSession {
  QString id;
  qint64 size = 0;
  qint64 received = 0;
  qint64 chunkSize = 0;

  bool complete() const { return received == size; }
  QJsonObject toJson() const;
};

// Upload sessions of the database with their part files in the data folder's "uploads" folder.
// Ids are made here and checked by shape before they name a file.
class UploadSessions {
public:
  UploadSessions(ServerContext& context, const UploadLimits& limits) : context_(context), limits_(limits) {}

  // Throws HttpError 413 for a size above the limit, 422 for one below 1, 429 when the owner has
  // as many unfinished uploads as it may.
  UploadSession open(const QString& ownerId, const QString& fileName, qint64 size);
  // The sizes the owner's open sessions declared.
  qint64 declaredBytesOf(const QString& ownerId) const;
  // The caller's session; HttpError 404 when there is none of that id for the caller.
  UploadSession find(const QString& ownerId, const QString& id) const;
  // Appends a piece at offset; returns the session afterwards. A piece at any other offset than
  // the bytes held is HttpError 409 with "received"; an empty one, one larger than the chunk
  // size or one past the declared size is refused with a detail.
  UploadSession append(const QString& ownerId, const QString& id, qint64 offset, const QByteArray& piece);
  // Removes the session and its part file; unknown ids are ignored.
  void drop(const QString& ownerId, const QString& id);
  // Takes a complete session away from the table and hands over its part file's path, which the
  // caller then owns. 409 while bytes are missing.
  QString take(const QString& ownerId, const QString& id);
  // Drops sessions idle past the limit, and part files that belong to no session.
  void purgeExpired();

  QString partPath(const QString& id) const;

private:
  QString folder() const;

  ServerContext& context_;
  UploadLimits limits_;
  // Requests run on several threads: two pieces for one session must not both pass the check of
  // the bytes held, nor a piece race the session's end.
  QMutex changing_;
};

}  // namespace orvane::server
