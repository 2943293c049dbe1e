#pragma once

#include "core/platform/audio_tag_reader.h"

namespace orvane {

// Tags of MP3 (ID3v2), MP4/M4A, FLAC, Ogg Vorbis and Opus, and WAV files, read with TagLib.
class TagLibTagReader final : public AudioTagReader {
public:
  StoredAudioTags read(const QString& path) const override;
};

}  // namespace orvane
