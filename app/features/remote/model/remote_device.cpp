/*
 * Builds a device from the server's map and filters this device out of the connection state's
 * device list.
 */
#include "remote_device.h"

#include "core/network/json_reading.h"

namespace orvane {

RemoteDevice RemoteDevice::fromMap(const QJsonObject& map)
{
  RemoteDevice device{textAt(map, "id", "device"), textAt(map, "name", "device"), textAt(map, "platform", "device")};
  // A name that is missing or null shows as "Unknown device".
  if (map.value(QStringLiteral("name")).isUndefined() || map.value(QStringLiteral("name")).isNull())
    device.name = QStringLiteral("Unknown device");
  return device;
}

QList<RemoteDevice> RemoteConnectionState::others() const
{
  QList<RemoteDevice> found;
  for (const RemoteDevice& device : devices) {
    // Devices are compared by id only, so every entry carrying this device's id is left out.
    if (device.id != deviceId)
      found.append(device);
  }
  return found;
}

}  // namespace orvane
