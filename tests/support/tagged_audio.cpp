#include "tagged_audio.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace orvane::testing {

namespace {

TagLib::String text(const QString& value) { return TagLib::String(value.toStdString(), TagLib::String::UTF8); }
TagLib::ByteVector bytes(const QByteArray& value) { return TagLib::ByteVector(value.constData(), static_cast<unsigned>(value.size())); }

// A front cover; whoever it is added to owns it.
TagLib::FLAC::Picture* frontCover(const TagsToWrite& tags)
{
  auto* picture = new TagLib::FLAC::Picture;
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setMimeType(text(tags.pictureType));
  picture->setData(bytes(tags.picture));
  return picture;
}

void fillXiph(TagLib::Ogg::XiphComment& comment, const TagsToWrite& tags)
{
  comment.setTitle(text(tags.title));
  comment.setArtist(text(tags.artist));
  if (!tags.lyrics.isEmpty())
    comment.addField("LYRICS", text(tags.lyrics));
}

}  // namespace

bool writeTags(const QString& path, const TagsToWrite& tags)
{
  const QByteArray local = QFile::encodeName(path);
  if (path.endsWith(QStringLiteral(".mp3"))) {
    TagLib::MPEG::File file(local.constData());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle(text(tags.title));
    tag->setArtist(text(tags.artist));
    if (!tags.lyrics.isEmpty()) {
      auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
      lyrics->setText(text(tags.lyrics));
      tag->addFrame(lyrics);
    }
    if (!tags.picture.isEmpty()) {
      auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
      picture->setMimeType(text(tags.pictureType));
      picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
      picture->setPicture(bytes(tags.picture));
      tag->addFrame(picture);
    }
    return file.save(TagLib::MPEG::File::ID3v2);
  }
  if (path.endsWith(QStringLiteral(".flac"))) {
    TagLib::FLAC::File file(local.constData());
    fillXiph(*file.xiphComment(true), tags);
    if (!tags.picture.isEmpty())
      file.addPicture(frontCover(tags));
    return file.save();
  }
  if (path.endsWith(QStringLiteral(".ogg"))) {
    TagLib::Ogg::Vorbis::File file(local.constData());
    fillXiph(*file.tag(), tags);
    if (!tags.picture.isEmpty())
      file.tag()->addPicture(frontCover(tags));
    return file.save();
  }
  if (path.endsWith(QStringLiteral(".m4a"))) {
    TagLib::MP4::File file(local.constData());
    TagLib::MP4::Tag* tag = file.tag();
    tag->setTitle(text(tags.title));
    tag->setArtist(text(tags.artist));
    if (!tags.lyrics.isEmpty())
      tag->setItem("\251lyr", TagLib::StringList(text(tags.lyrics)));
    if (!tags.picture.isEmpty()) {
      const auto format = tags.pictureType == u"image/png" ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG;
      tag->setItem("covr", TagLib::MP4::CoverArtList().append(TagLib::MP4::CoverArt(format, bytes(tags.picture))));
    }
    return file.save();
  }
  return false;
}

QByteArray pngPicture(int side)
{
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(QColor(0x1e, 0x90, 0xff));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace orvane::testing
