#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane::server {

// What a device may send over the channel. Anything else is dropped without an answer.
struct DeviceFrame {
  enum class Kind { ping, command, state };
  Kind kind = Kind::ping;
  QString to;                       // command: the target device
  QString action;                   // command
  std::optional<QJsonObject> data;  // command and state: only when an object was sent
};

// The frame in a text message, or none when it is not JSON, not an object, of an unknown type,
// or a command without text "to" and "action".
std::optional<DeviceFrame> readDeviceFrame(const QString& text);

// One device of the account as the others see it.
struct ListedDevice {
  QString id;
  QString name;
  QString platform;
};

QString devicesFrame(const QList<ListedDevice>& devices);
QString relayedCommand(const QString& from, const DeviceFrame& command);
QString relayedState(const QString& from, const DeviceFrame& state);
QString goneFrame(const QString& deviceId);

}  // namespace orvane::server
