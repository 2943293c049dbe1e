/*
 * Backs the sound sheet: the devices to play on, the local audio output, volume, speed and
 * loudness levelling. Each property call reads fresh values from the state cells. onAttached turns
 * player signals and cell changes into the model's change signals so the view reads again.
 * Choosing a device goes through the playback transfer. Volume changes go through the current song
 * holder, with a local override while the slider is dragged.
 */
#include "sound_sheet_model.h"

#include "playback_transfer.h"
#include "remote_connection.h"
#include "remote_output.h"

#include "features/player/services/bluetooth_settings.h"
#include "features/player/viewmodel/audio_player_provider.h"
#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/loudness_setting.h"
#include "features/player/viewmodel/sound_output.h"

#include "core/platform/service_providers.h"

#include <array>

namespace orvane {

namespace {

// The entry that matches the player's current speed is marked as selected.
constexpr std::array<double, 4> speedChoices{0.75, 1.0, 1.25, 1.5};

QString iconForPlatform(const QString& platform)
{
  // Platforms are matched by exact name. Any other value, including an empty one, gets the generic
  // icon.
  if (platform == QStringLiteral("android") || platform == QStringLiteral("ios"))
    return QStringLiteral("smartphone");
  if (platform == QStringLiteral("windows") || platform == QStringLiteral("macos") || platform == QStringLiteral("linux"))
    return QStringLiteral("laptop");
  if (platform == QStringLiteral("web"))
    return QStringLiteral("public");
  return QStringLiteral("devices_other");
}

// target is the device id, or empty for this device. playOn turns an empty target back into none.
QVariantMap deviceRow(const QString& title, const QString& subtitle, const QString& icon, const QString& target,
                      bool selected)
{
  return {{QStringLiteral("title"), title},
          {QStringLiteral("subtitle"), subtitle},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("target"), target},
          {QStringLiteral("selected"), selected}};
}

}  // namespace

void SoundSheetModel::onAttached()
{
  auto player = cells().read(audioPlayerProvider);
  connect(player.get(), &AudioPlayer::volumeChanged, this, &SoundSheetModel::volumeChanged);
  connect(player.get(), &AudioPlayer::speedChanged, this, &SoundSheetModel::speedChanged);
  connect(player.get(), &AudioPlayer::outputsChanged, this, &SoundSheetModel::soundOutputChanged);
  cells().watch(soundOutputProvider, [this] { Q_EMIT soundOutputChanged(); });
  // Changes to the device list and to the output both alter the rows, so each emits outputChanged.
  cells().watch(remoteConnectionProvider, [this] { Q_EMIT outputChanged(); });
  // The volume is read again on an output change, and on each mirror update below.
  cells().watch(remoteOutputProvider, [this] {
    Q_EMIT outputChanged();
    Q_EMIT volumeChanged();
  });
  cells().watch(remotePlaybackProvider, [this] { Q_EMIT volumeChanged(); });
  cells().watch(loudnessSettingProvider, [this] { Q_EMIT levellingChanged(); });
}

QString SoundSheetModel::thisDeviceName() { return cells().read(hostNameProvider)->name(); }

QVariantList SoundSheetModel::devices()
{
  const std::optional<QString> output = cells().read(remoteOutputProvider);
  // This device's row always comes first, and it is selected exactly when no output is set.
  QVariantList rows{deviceRow(QStringLiteral("This device"), thisDeviceName(), QStringLiteral("laptop"), {}, !output)};
  // Each other online device gets a row whose target is its id and which is selected when it is
  // the output.
  for (const RemoteDevice& device : cells().read(remoteConnectionProvider).others()) {
    rows.append(deviceRow(device.name, QStringLiteral("Control this device"), iconForPlatform(device.platform), device.id,
                          output == device.id));
  }
  return rows;
}

QString SoundSheetModel::devicesNote()
{
  const RemoteConnectionState connection = cells().read(remoteConnectionProvider);
  // A lost connection is reported before an empty list, since the list is also empty after a loss.
  if (!connection.connected)
    return QStringLiteral("Not connected to the server, other devices are not available.");
  if (connection.others().isEmpty())
    return QStringLiteral(
        "No other device is signed in. Open the app on another device with the same account to play there.");
  return {};
}

bool SoundSheetModel::playsHere() { return !cells().read(remoteOutputProvider); }

void SoundSheetModel::playOn(const QString& target)
{
  // The transfer's returned task is not awaited here.
  cells().read(playbackTransferProvider)->to(target.isEmpty() ? std::nullopt : std::optional(target));
}

QVariantList SoundSheetModel::soundOutputs()
{
  // The system default row carries an empty name, so it is selected when the chosen output's name
  // is empty.
  const QString playing = cells().read(soundOutputProvider).playing();
  const auto row = [&](const QString& title, const QString& name) {
    return QVariantMap{{QStringLiteral("title"), title},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("selected"), name == playing}};
  };
  QVariantList rows{row(QStringLiteral("System default"), {})};
  for (const AudioOutput& output : cells().read(audioPlayerProvider)->outputs())
    rows.append(row(output.description, output.name));
  return rows;
}

QString SoundSheetModel::outputsNote()
{
  if (!cells().read(audioPlayerProvider)->outputs().isEmpty())
    return {};
  return QStringLiteral("The sound system lists no outputs for this app. The sound goes where the system sends it.");
}

void SoundSheetModel::chooseSoundOutput(const QString& name) { cells().readHolder(soundOutputProvider)->choose(name); }

double SoundSheetModel::volume()
{
  // While the slider is dragged, the last dragged value is returned instead of the holder's value.
  if (dragVolume_)
    return *dragVolume_;
  return cells().readHolder(currentSongProvider)->volume();
}

QVariantList SoundSheetModel::speeds()
{
  const double present = cells().read(audioPlayerProvider)->speed();
  QVariantList choices;
  for (const double speed : speedChoices) {
    // 1.0 keeps its ".0".
    const QString label = (speed == 1.0 ? QStringLiteral("1.0") : QString::number(speed)) + u'x';
    // For example, 1.25 gives the label "1.25x" and 1.0 gives "1.0x". qFuzzyCompare marks an entry
    // selected even when the player's speed differs by rounding.
    choices.append(QVariantMap{{QStringLiteral("value"), speed},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("selected"), qFuzzyCompare(speed, present)}});
  }
  return choices;
}

bool SoundSheetModel::levelsLoudness() { return cells().read(loudnessSettingProvider); }

void SoundSheetModel::setLevelsLoudness(bool on) { cells().readHolder(loudnessSettingProvider)->set(on); }

void SoundSheetModel::dragVolume(double volume)
{
  dragVolume_ = volume;
  // Each drag step is applied immediately. endVolumeDrag only drops the override and signals a
  // fresh read.
  cells().readHolder(currentSongProvider)->setVolume(volume);
  Q_EMIT volumeChanged();
}

void SoundSheetModel::endVolumeDrag()
{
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
  // The snackbar appears only when the Bluetooth settings could not be opened.
  if (!openBluetoothSettings(*cells().read(urlOpenerProvider)))
    Q_EMIT snackbar(QStringLiteral("Could not open Bluetooth settings"));
}

}  // namespace orvane
