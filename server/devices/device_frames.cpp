/*
 * Turns a device's text message into a DeviceFrame and builds the JSON text frames the server
 * sends back to devices. readDeviceFrame sorts a message by its "type" field and, for commands,
 * also requires string "to" and "action" fields. Each builder wraps its fields in an object with a
 * "type" and encodes it through one compact helper, so no frame carries extra whitespace.
 */
#include "device_frames.h"

#include <QJsonDocument>

namespace orvane::server {

namespace {

QString encoded(const QJsonObject& frame)
{
  return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

}  // namespace

std::optional<DeviceFrame> readDeviceFrame(const QString& text)
{
  // Invalid JSON also gives a document that is not an object, so broken text and non-object JSON
  // both end in nullopt.
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject())
    return std::nullopt;
  const QJsonObject frame = document.object();
  const QString type = frame.value(QStringLiteral("type")).toString();
  DeviceFrame read;
  // The data is kept only when it is an object. An array or string there is left out, and the
  // frame is not refused for it.
  if (frame.value(QStringLiteral("data")).isObject())
    read.data = frame.value(QStringLiteral("data")).toObject();
  // A ping needs no other field and keeps the default kind that DeviceFrame sets. A missing "type"
  // reads as an empty string and is refused below.
  if (type == QStringLiteral("ping"))
    return read;
  if (type == QStringLiteral("state")) {
    read.kind = DeviceFrame::Kind::state;
    return read;
  }
  if (type != QStringLiteral("command"))
    return std::nullopt;
  const QJsonValue to = frame.value(QStringLiteral("to"));
  const QJsonValue action = frame.value(QStringLiteral("action"));
  if (!to.isString() || !action.isString())
    return std::nullopt;
  read.kind = DeviceFrame::Kind::command;
  read.to = to.toString();
  read.action = action.toString();
  return read;
}

QString devicesFrame(const QList<ListedDevice>& devices)
{
  QJsonArray list;
  for (const ListedDevice& device : devices) {
    list.append(QJsonObject{{QStringLiteral("id"), device.id},
                            {QStringLiteral("name"), device.name},
                            {QStringLiteral("platform"), device.platform}});
  }
  return encoded({{QStringLiteral("type"), QStringLiteral("devices")}, {QStringLiteral("devices"), list}});
}

QString relayedCommand(const QString& from, const DeviceFrame& command)
{
  QJsonObject frame{{QStringLiteral("type"), QStringLiteral("command")},
                    {QStringLiteral("from"), from},
                    {QStringLiteral("action"), command.action}};
  // The key is written only when the sender gave an object, so receivers see no "data" field
  // rather than an empty one.
  if (command.data)
    frame.insert(QStringLiteral("data"), *command.data);
  return encoded(frame);
}

QString relayedState(const QString& from, const DeviceFrame& state)
{
  QJsonObject frame{{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("from"), from}};
  if (state.data)
    frame.insert(QStringLiteral("data"), *state.data);
  return encoded(frame);
}

QString goneFrame(const QString& deviceId)
{
  return encoded({{QStringLiteral("type"), QStringLiteral("gone")}, {QStringLiteral("device"), deviceId}});
}

}  // namespace orvane::server
