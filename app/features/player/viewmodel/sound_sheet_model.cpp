/*
 * Backs the sound sheet. Volume and speed are read from the audio player, and its change signals
 * are forwarded as the sheet's own. While a volume drag runs, the dragged value is shown and sent
 * through the current song's holder until endVolumeDrag. The device and output notes are fixed
 * texts, and playsHere reports playback on this device. Bluetooth opens the system settings
 * through the URL opener.
 */
#include "sound_sheet_model.h"

#include "audio_player_provider.h"
#include "current_song.h"

#include "features/player/services/bluetooth_settings.h"

#include "core/platform/service_providers.h"

#include <array>

namespace orvane {

namespace {

// The speeds offered, in the order the sheet lists them.
constexpr std::array<double, 4> speedChoices{0.75, 1.0, 1.25, 1.5};

}  // namespace

void SoundSheetModel::onAttached()
{
  auto player = cells().read(audioPlayerProvider);
  connect(player.get(), &AudioPlayer::volumeChanged, this, &SoundSheetModel::volumeChanged);
  connect(player.get(), &AudioPlayer::speedChanged, this, &SoundSheetModel::speedChanged);
  // The output and the controlled device's mirrored volume join here with remote playback.
}

QString SoundSheetModel::thisDeviceName() { return cells().read(hostNameProvider)->name(); }

QString SoundSheetModel::devicesNote()
{
  // Until this device has its connection to the server's device channel, no other device shows.
  return QStringLiteral("Not connected to the server, other devices are not available.");
}

bool SoundSheetModel::playsHere() { return true; }

QString SoundSheetModel::outputsNote() const
{
  return QStringLiteral("This platform does not tell apps which outputs are connected. The sound goes where the "
                        "system sends it.");
}

// During a drag the dragged value shows instead of the player's, until endVolumeDrag clears it.
double SoundSheetModel::volume() { return dragVolume_.value_or(cells().read(audioPlayerProvider)->volume()); }

QVariantList SoundSheetModel::speeds()
{
  const double present = cells().read(audioPlayerProvider)->speed();
  QVariantList choices;
  for (const double speed : speedChoices) {
    // 1.0 keeps its ".0".
    const QString label = (speed == 1.0 ? QStringLiteral("1.0") : QString::number(speed)) + u'x';
    choices.append(QVariantMap{{QStringLiteral("value"), speed},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("selected"), qFuzzyCompare(speed, present)}});
  }
  return choices;
}

void SoundSheetModel::dragVolume(double volume)
{
  dragVolume_ = volume;
  // The volume goes through the current song's holder, while speed is set on the player itself.
  cells().readHolder(currentSongProvider)->setVolume(volume);
  Q_EMIT volumeChanged();
}

void SoundSheetModel::endVolumeDrag()
{
  // Clearing the drag value shows the player's own volume again.
  dragVolume_.reset();
  Q_EMIT volumeChanged();
}

void SoundSheetModel::setSpeed(double speed)
{
  cells().read(audioPlayerProvider)->setSpeed(speed);
  Q_EMIT speedChanged();
}

void SoundSheetModel::connectBluetooth()
{
  // The call returns false when the settings could not be opened.
  if (!openBluetoothSettings(*cells().read(urlOpenerProvider)))
    Q_EMIT snackbar(QStringLiteral("Could not open Bluetooth settings"));
}

}  // namespace orvane
