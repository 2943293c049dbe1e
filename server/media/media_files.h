#pragma once

#include "server_context.h"

#include <QByteArray>
#include <QStringList>

namespace orvane::server {

enum class MediaKind { Audio, Cover };

QString mediaFolderName(MediaKind kind);
// Stores bytes under an unguessable name (128 random bits) with the given extension; returns
// the name. Throws std::runtime_error when the file cannot be written.
QString storeMedia(const ServerContext& context, MediaKind kind, const QByteArray& bytes, const QString& extension);
// Moves a finished file (an upload's part file) into the store under an unguessable name with
// the given extension; returns the name. Throws std::runtime_error when it cannot be moved.
QString adoptMedia(const ServerContext& context, MediaKind kind, const QString& path, const QString& extension);
// The path of a stored file; empty when name is not one the server could have made, so no
// outside text ever reaches the file system unchecked.
QString mediaPath(const ServerContext& context, MediaKind kind, const QString& name);
QByteArray contentTypeOf(const QString& name);
// Where a smaller copy of a stored cover is kept (made when other apps ask for one), and so
// removed with it; empty for a name the server could not have made.
QString scaledCoverPath(const ServerContext& context, const QString& coverName, int side);
// The address path a client fetches the file from: "/media/audio/<name>", "/media/covers/<name>".
QString mediaUrlPath(MediaKind kind, const QString& name);
// Removes stored files, audio or cover, by name; unknown names are skipped.
// Removes the files that no song uses any more.
void removeMediaFiles(const ServerContext& context, const QStringList& names);
// Deletes files no song can use yet (just stored for a song not made), without asking the
// database, which may be what failed.
void discardNewMediaFiles(const ServerContext& context, const QStringList& names);

}  // namespace orvane::server
