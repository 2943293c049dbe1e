/*
 * Reads and writes the device channel's JSON text. readChannelFrame turns one received text into a
 * typed frame, or into monostate for frames to ignore. channelRequest builds the channel's request
 * with the token in a header. The remaining functions build the outgoing ping, command and state
 * texts.
 */
#include "channel_frames.h"

#include "core/failure/errors.h"
#include "core/network/json_reading.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvane {

namespace {

QJsonObject dataOf(const QJsonObject& frame)
{
  const QJsonValue data = frame.value(QStringLiteral("data"));
  // A missing or non-object "data" gives an empty object rather than an error.
  return data.isObject() ? data.toObject() : QJsonObject();
}

// A text that must be there: missing or of another type makes the frame bad.
QString requiredText(const QJsonObject& frame, const char* key)
{
  const QJsonValue value = frame.value(QLatin1String(key));
  if (!value.isString())
    throw ShapeError(QStringLiteral("\"%1\" is not a text.").arg(QLatin1String(key)));
  return value.toString();
}

}  // namespace

ChannelFrame readChannelFrame(const QString& text)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    throw FormatError(QStringLiteral("Not JSON: ") + error.errorString());
  // Valid JSON that is an array or a scalar is not an error, just a frame to ignore.
  if (!document.isObject())
    return {};
  const QJsonObject frame = document.object();
  // A missing or non-text type reads as empty and falls through to the ignored frame at the end.
  const QString type = frame.value(QStringLiteral("type")).toString();
  if (type == QStringLiteral("devices")) {
    const QJsonValue list = frame.value(QStringLiteral("devices"));
    if (!list.isArray())
      throw ShapeError(QStringLiteral("\"devices\" is not a list."));
    DevicesFrame devices;
    for (const QJsonValue& entry : list.toArray()) {
      // One bad entry throws for the whole frame, so no partial device list is returned.
      if (!entry.isObject())
        throw ShapeError(QStringLiteral("A device is not an object."));
      devices.devices.append(RemoteDevice::fromMap(entry.toObject()));
    }
    return devices;
  }
  if (type == QStringLiteral("command")) {
    // The sender is checked but not kept: a command frame without a text "from" is rejected.
    requiredText(frame, "from");
    return RemoteCommand{requiredText(frame, "action"), dataOf(frame)};
  }
  if (type == QStringLiteral("state"))
    return RemoteStateMessage{requiredText(frame, "from"), dataOf(frame)};
  if (type == QStringLiteral("gone"))
    return GoneFrame{requiredText(frame, "device")};
  return {};
}

QNetworkRequest channelRequest(const QString& baseUrl, const QString& token, const QString& deviceId, const QString& name,
                               const QString& platform)
{
  QString address = baseUrl;
  const qsizetype scheme = address.indexOf(QStringLiteral("http"));
  if (scheme >= 0)
    address.replace(scheme, 4, QStringLiteral("ws"));
  QUrl url(address + QStringLiteral("/devices/remote"));
  QStringList query;
  for (const auto& [key, value] : {std::pair{"device_id", deviceId}, std::pair{"name", name}, std::pair{"platform", platform}})
    query << QLatin1String(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
  url.setQuery(query.join(u'&'), QUrl::StrictMode);
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  return request;
}

QString thisPlatform()
{
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#else
  // Any system other than Windows and macOS reports "linux".
  return QStringLiteral("linux");
#endif
}

QString pingFrame() { return QStringLiteral("{\"type\":\"ping\"}"); }

QString commandFrame(const QString& to, const QString& action, const std::optional<QJsonObject>& data)
{
  JsonFields frame{{QStringLiteral("type"), QStringLiteral("command")}, {QStringLiteral("to"), to}, {QStringLiteral("action"), action}};
  if (data)
    frame.append({QStringLiteral("data"), *data});
  return QString::fromUtf8(encodeJsonObject(frame));
}

QJsonObject playCommandData(const SongModel& song, const QList<SongModel>& queue, std::optional<std::chrono::milliseconds> position)
{
  QJsonArray queueMaps;
  for (const SongModel& entry : queue)
    queueMaps.append(objectOf(entry.toMap()));
  QJsonObject data{{QStringLiteral("song"), objectOf(song.toMap())}, {QStringLiteral("queue"), queueMaps}};
  // position_ms is included only when a position is given; otherwise the key is absent.
  if (position)
    data.insert(QStringLiteral("position_ms"), qint64(position->count()));
  return data;
}

QString stateFrame(const JsonFields& data)
{
  // The outer object is written as text so the state's keys keep their given order, which a
  // QJsonObject would sort.
  return QStringLiteral("{\"type\":\"state\",\"data\":") + QString::fromUtf8(encodeJsonObject(data)) + u'}';
}

}  // namespace orvane
