/*
 * Implements the two MPRIS adaptors over the player that MprisControls holds. Each property getter
 * reads the player's current state when asked, turning its milliseconds into the microseconds
 * MPRIS uses. The transport slots only emit the player's request signals and leave the action to
 * whoever handles them. Seek and SetPosition call the player's seek directly, then emit Seeked
 * with the position read back.
 */
#include "mpris_adaptors.h"

#include "mpris_controls.h"

#include <QUrl>

namespace orvane {

namespace {

// MPRIS times are microseconds and the player's are milliseconds; every conversion multiplies or
// divides by this.
constexpr qlonglong microsPerMilli = 1000;

// MPRIS track ids are object paths; song ids may hold characters a path cannot.
QDBusObjectPath trackPath(const QString& id)
{
  // Each character maps to exactly one, so only an empty id yields an empty path part; for example
  // "a-b/é" becomes "a_b__".
  QString safe;
  for (const QChar c : id)
    safe += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
  return QDBusObjectPath(QStringLiteral("/org/orvane/track/") + (safe.isEmpty() ? QStringLiteral("none") : safe));
}

}  // namespace

MprisRootAdaptor::MprisRootAdaptor(MprisControls* controls) : QDBusAbstractAdaptor(controls) {}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisControls* controls) : QDBusAbstractAdaptor(controls), controls_(*controls) {}

QString MprisPlayerAdaptor::playbackStatus() const
{
  const PlayerState state = controls_.player().state();
  // A finished track can still report playing; it is then shown as "Paused", as is any other
  // non-idle state.
  if (state.playing && state.processing != ProcessingState::Completed)
    return QStringLiteral("Playing");
  return state.processing == ProcessingState::Idle ? QStringLiteral("Stopped") : QStringLiteral("Paused");
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
  const NowPlayingItem item = controls_.player().nowPlaying();
  // An empty map tells clients that nothing is loaded.
  if (item.id.isEmpty())
    return {};
  QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(item.id))},
                       {QStringLiteral("xesam:title"), item.title},
                       {QStringLiteral("xesam:artist"), QStringList{item.artist}}};
  if (item.artwork.isValid())
    metadata.insert(QStringLiteral("mpris:artUrl"), item.artwork.toString());
  // Length is added only when the player knows a duration, for example 3000 ms becomes 3000000 µs.
  if (const auto duration = controls_.player().duration())
    metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(duration->count()) * microsPerMilli);
  return metadata;
}

double MprisPlayerAdaptor::volume() const { return controls_.player().volume(); }

// Out-of-range requests from the bus are clamped, so 1.5 sets 1.0.
void MprisPlayerAdaptor::setVolume(double volume) { controls_.player().setVolume(std::clamp(volume, 0.0, 1.0)); }

qlonglong MprisPlayerAdaptor::position() const
{
  return static_cast<qlonglong>(controls_.player().position().count()) * microsPerMilli;
}

double MprisPlayerAdaptor::rate() const { return controls_.player().speed(); }

void MprisPlayerAdaptor::Play() { Q_EMIT controls_.player().playRequested(); }

void MprisPlayerAdaptor::Pause() { Q_EMIT controls_.player().pauseRequested(); }

void MprisPlayerAdaptor::PlayPause() { Q_EMIT controls_.player().playPauseRequested(); }

void MprisPlayerAdaptor::Stop() { Q_EMIT controls_.player().stopRequested(); }

void MprisPlayerAdaptor::Next() { Q_EMIT controls_.player().nextRequested(); }

void MprisPlayerAdaptor::Previous() { Q_EMIT controls_.player().previousRequested(); }

void MprisPlayerAdaptor::Seek(qlonglong offsetMicroseconds)
{
  // Integer division truncates toward zero, so -2500 µs moves back 2 ms.
  const auto target = controls_.player().position() + std::chrono::milliseconds(offsetMicroseconds / microsPerMilli);
  // A backwards seek past the start lands at 0, for example 1000 ms with an offset of -5000000 µs.
  controls_.player().seek(std::max(target, std::chrono::milliseconds(0)));
  Q_EMIT Seeked(position());
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong positionMicroseconds)
{
  // A request naming a different track than the one playing, or a negative position, is dropped.
  if (trackId != trackPath(controls_.player().nowPlaying().id) || positionMicroseconds < 0)
    return;
  controls_.player().seek(std::chrono::milliseconds(positionMicroseconds / microsPerMilli));
  Q_EMIT Seeked(position());
}

}  // namespace orvane
