/*
 * Reads title, artist, lyrics and embedded pictures from an audio file with TagLib. read() opens
 * the file through a FileRef and takes title and artist from the generic tag and lyrics from the
 * property map. It then passes the concrete file to picturesOf. picturesOf recognises the format
 * with dynamic_cast and calls the helper for the way that format stores pictures: ID3v2 APIC
 * frames, FLAC picture blocks (also used by Xiph comments) or MP4 "covr" items. Empty tag text
 * comes back as absent, not as an empty string.
 */
#include "taglib_tag_reader.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>

#include <stdexcept>

namespace orvane {

namespace {

// TagLib text goes through a wide string, which QString::fromStdWString takes whatever the width
// of wchar_t.
QString fromTagLib(const TagLib::String& text) { return QString::fromStdWString(text.toWString()); }

std::optional<QString> present(const TagLib::String& text)
{
  if (text.isEmpty())
    return std::nullopt;
  return fromTagLib(text);
}

// Copies the bytes into Qt's own buffer, converting the unsigned size to qsizetype.
QByteArray bytesOf(const TagLib::ByteVector& data) { return QByteArray(data.data(), static_cast<qsizetype>(data.size())); }

void addId3Pictures(const TagLib::ID3v2::Tag* tag, QList<EmbeddedPicture>& pictures)
{
  if (!tag)
    return;
  // A frame with this ID that is not an AttachedPictureFrame is skipped by the cast.
  for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    if (const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
      pictures.append({fromTagLib(picture->mimeType()), bytesOf(picture->picture())});
  }
}

// Shared by FLAC picture blocks and by the Xiph comments of FLAC, Vorbis and Opus, which all hold
// FLAC::Picture objects.
void addFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& list, QList<EmbeddedPicture>& pictures)
{
  for (const TagLib::FLAC::Picture* picture : list)
    pictures.append({fromTagLib(picture->mimeType()), bytesOf(picture->data())});
}

void addMp4Pictures(TagLib::MP4::File& file, QList<EmbeddedPicture>& pictures)
{
  if (!file.tag() || !file.tag()->contains("covr"))
    return;
  for (const TagLib::MP4::CoverArt& cover : file.tag()->item("covr").toCoverArtList()) {
    // Anything not PNG, JPEG or BMP is labelled image/gif.
    const QString type = cover.format() == TagLib::MP4::CoverArt::PNG    ? QStringLiteral("image/png")
                         : cover.format() == TagLib::MP4::CoverArt::JPEG ? QStringLiteral("image/jpeg")
                         : cover.format() == TagLib::MP4::CoverArt::BMP  ? QStringLiteral("image/bmp")
                                                                         : QStringLiteral("image/gif");
    pictures.append({type, bytesOf(cover.data())});
  }
}

// Each tag format keeps its pictures its own way.
QList<EmbeddedPicture> picturesOf(TagLib::File* file)
{
  QList<EmbeddedPicture> pictures;
  // Only the first matching type is read; any other file type yields an empty list.
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
    addId3Pictures(mpeg->ID3v2Tag(), pictures);
  else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
    addId3Pictures(wav->ID3v2Tag(), pictures);
  else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    // Picture blocks of their own, and (as some taggers write) pictures inside the comment.
    addFlacPictures(flac->pictureList(), pictures);
    // The comment's pictures are read only when the file has such a comment.
    if (flac->hasXiphComment())
      addFlacPictures(flac->xiphComment()->pictureList(), pictures);
  }
  else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file))
    addFlacPictures(vorbis->tag()->pictureList(), pictures);
  else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file))
    addFlacPictures(opus->tag()->pictureList(), pictures);
  else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file))
    addMp4Pictures(*mp4, pictures);
  return pictures;
}

}  // namespace

StoredAudioTags TagLibTagReader::read(const QString& path) const
{
#ifdef _WIN32
  // By its wide name: the 8-bit one cannot name every file there.
  TagLib::FileRef ref(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
  // The path in the local 8-bit file name encoding that the narrow FileRef constructor expects.
  const QByteArray localPath = QFile::encodeName(path);
  TagLib::FileRef ref(localPath.constData());
#endif
  // An unknown type or an unopenable or invalid file throws instead of returning empty tags.
  if (ref.isNull() || !ref.file()->isValid())
    throw std::runtime_error("The file's tags cannot be read.");
  StoredAudioTags tags;
  if (const TagLib::Tag* tag = ref.tag()) {
    tags.title = present(tag->title());
    tags.artist = present(tag->artist());
  }
  // The property map names unsynchronised lyrics "LYRICS" in every tag format.
  const TagLib::PropertyMap properties = ref.file()->properties();
  // Several lyrics values are joined by newlines: "a" and "b" become "a\nb".
  if (properties.contains("LYRICS"))
    tags.lyrics = present(properties["LYRICS"].toString("\n"));
  // Pictures come from the concrete file, since the generic tag has no access to them.
  tags.pictures = picturesOf(ref.file());
  return tags;
}

}  // namespace orvane
