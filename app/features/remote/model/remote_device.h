#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace orvane {

// One online device of the account, as the server lists it.
struct RemoteDevice {
  QString id;
  QString name;
  QString platform;

  // Throws ShapeError when a key holds something other than a text.
  static RemoteDevice fromMap(const QJsonObject& map);
  bool operator==(const RemoteDevice&) const = default;
};

// The device channel as this device sees it; replaced whole on every change.
struct RemoteConnectionState {
  bool connected = false;
  QString deviceId;
  // The server's last list, this device included; empty while not connected.
  QList<RemoteDevice> devices;

  // The devices other than this one, in the server's order.
  QList<RemoteDevice> others() const;
  bool operator==(const RemoteConnectionState&) const = default;
};

// A command another device sent to this one.
struct RemoteCommand {
  QString action;
  QJsonObject data;
};

// The playback state another device published.
struct RemoteStateMessage {
  QString from;
  QJsonObject data;
};

}  // namespace orvane
