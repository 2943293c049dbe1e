#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::testing {

struct TagsToWrite {
  QString title;
  QString artist;
  QString lyrics;
  QByteArray picture;  // none when empty
  QString pictureType = QStringLiteral("image/png");
};

// Writes the tags into an MP3, FLAC, Ogg Vorbis or M4A file the way tagging programs do (ID3v2
// frames, Xiph comments with pictures, MP4 items); false when the file's format is not one of them.
bool writeTags(const QString& path, const TagsToWrite& tags);

// A small valid PNG of one colour.
QByteArray pngPicture(int side = 8);

}  // namespace orvane::testing
