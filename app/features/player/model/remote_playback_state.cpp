/*
 * Converts a device's published playback state between its JSON object and RemotePlaybackState.
 * fromMap gives each missing field a default, so a partial object still yields a state, but a
 * number field holding any other type throws ShapeError. toMap writes every field back.
 */
#include "remote_playback_state.h"

#include "core/failure/errors.h"
#include "core/network/json_reading.h"

#include <cmath>

namespace orvane {

namespace {

// Missing or null: fallback. Any other non-number makes the whole state unreadable.
double numberAt(const QJsonObject& map, const char* key, double fallback)
{
  const QJsonValue value = map.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull())
    return fallback;
  // The finiteness check rejects infinities and NaN, which pass isDouble and would break the
  // clamping and rounding that callers do.
  if (!value.isDouble() || !std::isfinite(value.toDouble()))
    throw ShapeError(QStringLiteral("Unexpected playback state: \"%1\" is not a number.").arg(QLatin1String(key)));
  return value.toDouble();
}

qint64 millisecondsAt(const QJsonObject& map, const char* key)
{
  // Far beyond any song; keeps the rounding inside the integer's range.
  constexpr double limit = 1e15;
  // Example: 1234.6 becomes 1235; 1e20 is cut to 1e15 before rounding; a missing or null key gives
  // 0.
  return static_cast<qint64>(std::llround(std::clamp(numberAt(map, key, 0), -limit, limit)));
}

}  // namespace

RemotePlaybackState RemotePlaybackState::fromMap(const QJsonObject& map)
{
  RemotePlaybackState state;
  const QJsonValue song = map.value(QStringLiteral("song"));
  if (song.isObject())
    state.song = SongModel::fromMap(song.toObject());
  state.playing = flagAt(map, "playing");
  state.loading = flagAt(map, "loading");
  state.positionMs = millisecondsAt(map, "position_ms");
  state.durationMs = millisecondsAt(map, "duration_ms");
  state.shuffle = flagAt(map, "shuffle");
  const QJsonValue repeat = map.value(QStringLiteral("repeat"));
  // A missing key or any non-string gives "off"; a string is kept as it is, without checking its
  // value.
  state.repeat = repeat.isString() ? repeat.toString() : QStringLiteral("off");
  // A missing or null volume means full volume; 1.5 becomes 1.0 and -0.2 becomes 0.0.
  state.volume = std::clamp(numberAt(map, "volume", 1.0), 0.0, 1.0);
  return state;
}

JsonFields RemotePlaybackState::toMap() const
{
  // A missing song is written as JSON null rather than left out, so the key is present either way.
  return {{QStringLiteral("song"), song ? QJsonValue(objectOf(song->toMap())) : QJsonValue()},
          {QStringLiteral("playing"), playing},
          {QStringLiteral("loading"), loading},
          {QStringLiteral("position_ms"), positionMs},
          {QStringLiteral("duration_ms"), durationMs},
          {QStringLiteral("shuffle"), shuffle},
          {QStringLiteral("repeat"), repeat},
          {QStringLiteral("volume"), volume}};
}

}  // namespace orvane
