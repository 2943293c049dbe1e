/*
 * Builds the two holders behind remote control: the chosen output, and the mirror of that device's
 * playback. RemoteOutput starts empty. It clears itself when the channel reports its device gone,
 * or when the device list no longer contains it. RemotePlayback watches the output, so each change
 * runs its build again, resets the mirror to none and subscribes only to states from the new
 * target.
 */
#include "remote_output.h"

#include "remote_connection.h"

namespace orvane {

void sendToControlledDevice(state::Ref& ref, const QString& action, const std::optional<QJsonObject>& data)
{
  if (const auto target = ref.read(remoteOutputProvider))
    ref.readHolder(remoteConnectionProvider)->sendCommand(*target, action, data);
}

std::optional<QString> RemoteOutput::build()
{
  const std::weak_ptr<void> alive = keepAlive();
  RemoteChannel* channel = ref().read(remoteChannelProvider).get();
  // The connection is made on the shared channel, which outlives this holder, so dispose must
  // disconnect it.
  const auto gone = QObject::connect(channel, &RemoteChannel::deviceGone, channel, [this, alive](const QString& id) {
    if (alive.lock() && state() == id)
      set(std::nullopt);
  });
  ref().onDispose([gone] { QObject::disconnect(gone); });
  // A lost connection publishes an empty device list, which also ends control here.
  ref().listen(remoteConnectionProvider, [this, alive](const RemoteConnectionState&, const RemoteConnectionState& next) {
    if (!alive.lock() || !state())
      return;
    const QList<RemoteDevice>& devices = next.devices;
    if (std::none_of(devices.begin(), devices.end(), [&](const RemoteDevice& device) { return device.id == *state(); }))
      set(std::nullopt);
  });
  return std::nullopt;
}

std::optional<RemotePlaybackState> RemotePlayback::build()
{
  const std::optional<QString> output = ref().watch(remoteOutputProvider);
  if (!output)
    return std::nullopt;
  const std::weak_ptr<void> alive = keepAlive();
  RemoteChannel* channel = ref().read(remoteChannelProvider).get();
  // States from other devices are ignored, so a third device's report never reaches this mirror.
  const auto states = QObject::connect(channel, &RemoteChannel::stateReceived, channel,
                                       [this, alive, output](const RemoteStateMessage& message) {
                                         if (!alive.lock() || message.from != *output)
                                           return;
                                         try {
                                           setState(RemotePlaybackState::fromMap(message.data));
                                         } catch (const std::exception&) {
                                           // An unreadable state leaves the last mirror as it was.
                                         }
                                       });
  ref().onDispose([states] { QObject::disconnect(states); });
  return std::nullopt;
}

}  // namespace orvane
