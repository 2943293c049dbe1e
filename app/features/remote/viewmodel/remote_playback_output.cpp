/*
 * Adapts remote control to the player's PlaybackOutput interface. Reads go to the output and
 * mirror holders, and writes become commands to the controlled device. The class is private to
 * this file, and callers get it only through remotePlaybackOutput.
 */
#include "remote_playback_output.h"

#include "remote_connection.h"
#include "remote_output.h"

#include "features/remote/model/channel_frames.h"

namespace orvane {

namespace {

class ControlledDevice final : public PlaybackOutput {
public:
  std::optional<QString> watchTarget(state::Ref& ref) const override { return ref.watch(remoteOutputProvider); }

  std::optional<RemotePlaybackState> watchState(state::Ref& ref) const override
  {
    return ref.watch(remotePlaybackProvider);
  }

  QString watchName(state::Ref& ref) const override
  {
    const std::optional<QString> output = ref.watch(remoteOutputProvider);
    // The name comes from the connection's device list, so a target that has left the list yields
    // an empty name.
    if (!output)
      return {};
    for (const RemoteDevice& device : ref.watch(remoteConnectionProvider).devices) {
      if (device.id == *output)
        return device.name;
    }
    return {};
  }

  void send(state::Ref& ref, const QString& action, const std::optional<QJsonObject>& data) const override
  {
    sendToControlledDevice(ref, action, data);
  }

  void play(state::Ref& ref, const SongModel& song, const QList<SongModel>& queue) const override
  {
    // Unlike a transfer, this sends no position with the song and queue.
    sendToControlledDevice(ref, QStringLiteral("play"), playCommandData(song, queue));
  }
};

}  // namespace

std::shared_ptr<PlaybackOutput> remotePlaybackOutput() { return std::make_shared<ControlledDevice>(); }

}  // namespace orvane
