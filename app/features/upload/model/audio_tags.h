#pragma once

#include "core/files/picked_file.h"
#include "core/platform/audio_tag_reader.h"
#include "core/platform/desktop/taglib_tag_reader.h"
#include "core/state/state.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvane {

// What an audio file's tags offer for the upload form, cleaned.
struct AudioTags {
  std::optional<QString> title;
  std::optional<QString> artist;
  std::optional<QString> lyrics;
  std::optional<MemoryPlatformFile> cover;
};

// The tags of the file at path, read on a worker thread; none for a file in memory, a file whose
// tags cannot be read, or one without any of the four.
QCoro::Task<std::optional<AudioTags>> readAudioTags(std::shared_ptr<const AudioTagReader> reader,
                                                    std::optional<QString> path);
// Runs the reader and cleans what it gives; may throw.
AudioTags parseAudioTags(const AudioTagReader& reader, const QString& path);

// Without NUL characters and surrounding white space; none when nothing is left.
std::optional<QString> cleanTag(const std::optional<QString>& text);
// The first picture that is a JPEG, PNG or WebP of 1 byte to 5 MiB, as "cover.<extension>".
std::optional<MemoryPlatformFile> coverFrom(const QList<EmbeddedPicture>& pictures);
// The file name without its extension ("song.mp3" gives "song"), trimmed; a name whose only dot
// comes first stays whole.
QString nameFromFile(const QString& fileName);

// The tag reader of this run: TagLib's, unless a test gives its own.
inline const state::ValueCell<AudioTagReader> audioTagReaderProvider{
    QStringLiteral("audioTagReaderProvider"), state::Lifetime::KeptAlive,
    [](state::Ref&) -> std::shared_ptr<AudioTagReader> { return std::make_shared<TagLibTagReader>(); }};

}  // namespace orvane
