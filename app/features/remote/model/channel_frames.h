#pragma once

#include "remote_device.h"

#include "features/songs/model/song_model.h"

#include "core/network/api_request.h"

#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <optional>
#include <variant>

namespace orvane {

// What the server sends over the device channel.
struct DevicesFrame {
  QList<RemoteDevice> devices;
};
struct GoneFrame {
  QString deviceId;
};
// monostate: a frame to ignore (not an object, or of a type this device does not know).
using ChannelFrame = std::variant<std::monostate, DevicesFrame, RemoteCommand, RemoteStateMessage, GoneFrame>;

// Throws FormatError for a text that is not JSON and ShapeError for values of the wrong type.
ChannelFrame readChannelFrame(const QString& text);

// The request that opens the channel on the server of baseUrl. The token travels in its
// Authorization header, never in the address, which proxies write to their logs.
QNetworkRequest channelRequest(const QString& baseUrl, const QString& token, const QString& deviceId, const QString& name,
                               const QString& platform);
// The name other devices know this system by, to show a fitting icon.
QString thisPlatform();

QString pingFrame();
QString commandFrame(const QString& to, const QString& action, const std::optional<QJsonObject>& data);
// The data of "play": the song, the queue to go on with, and where to start when moving playback.
QJsonObject playCommandData(const SongModel& song, const QList<SongModel>& queue,
                            std::optional<std::chrono::milliseconds> position = std::nullopt);
// The state's keys keep the order they are given in.
QString stateFrame(const JsonFields& data);

}  // namespace orvane
