#pragma once

#include "core/platform/audio_player.h"

#include <mpv/client.h>

#include <QList>

namespace orvane {

// libmpv's "audio-device-list" as the outputs offered to choose from. The list is the sound
// system's, so it is read with care: an entry without a name (or with one that is not UTF-8) is
// left out and one without a description shows its name. libmpv's own "auto" entry is the system default, which is offered
// apart. libmpv lists the devices of every driver it knows, in the order it tries the drivers, so
// only the first driver's are offered: that is the one "auto" plays on, and the others' are
// duplicates or plumbing (ALSA's rate converters and mixing plugins, JACK, OSS).
QList<AudioOutput> offeredOutputs(const mpv_node& list);

}  // namespace orvane
