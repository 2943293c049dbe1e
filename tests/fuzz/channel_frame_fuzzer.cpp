// Arbitrary text as a frame of the device channel, read the way each side reads it: by the app
// (a frame from the server, a playback state from another device) and by the server (a frame
// from a device). A bad frame must end in an error or be ignored, never in a crash, a hang or
// undefined behaviour.
#include "devices/device_frames.h"
#include "features/player/model/remote_playback_state.h"
#include "features/remote/model/channel_frames.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QString text =
      QString::fromUtf8(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  try {
    const orvane::ChannelFrame frame = orvane::readChannelFrame(text);
    if (const auto* state = std::get_if<orvane::RemoteStateMessage>(&frame))
      orvane::stateFrame(orvane::RemotePlaybackState::fromMap(state->data).toMap());
  } catch (const std::exception&) {
  }
  if (const auto frame = orvane::server::readDeviceFrame(text)) {
    orvane::server::relayedCommand(QStringLiteral("a"), *frame);
    orvane::server::relayedState(QStringLiteral("a"), *frame);
  }
  return 0;
}
