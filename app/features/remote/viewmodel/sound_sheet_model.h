#pragma once

#include "core/view/view_model.h"

#include <QVariantList>

#include <optional>

namespace orvane {

// The sound sheet: where the music plays (this device or another of the account), the volume,
// this device's sound output, the speed of its player, and whether songs play levelled to one
// loudness.
class SoundSheetModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString thisDeviceName READ thisDeviceName CONSTANT)
  // Each: title, subtitle, icon, selected, target (the device id; empty for this device).
  Q_PROPERTY(QVariantList devices READ devices NOTIFY outputChanged)
  Q_PROPERTY(QString devicesNote READ devicesNote NOTIFY outputChanged)
  Q_PROPERTY(bool playsHere READ playsHere NOTIFY outputChanged)
  // This device's sound outputs, "System default" first. Each: title (the system's description),
  // name (empty for the system default), selected (the one the sound goes to).
  Q_PROPERTY(QVariantList soundOutputs READ soundOutputs NOTIFY soundOutputChanged)
  Q_PROPERTY(QString outputsNote READ outputsNote NOTIFY soundOutputChanged)
  Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
  // Each: value, label ("1.0x"), selected.
  Q_PROPERTY(QVariantList speeds READ speeds NOTIFY speedChanged)
  Q_PROPERTY(bool levelsLoudness READ levelsLoudness NOTIFY levellingChanged)
public:
  using ViewModel::ViewModel;

  QString thisDeviceName();
  QVariantList devices();
  QString devicesNote();
  bool playsHere();
  QVariantList soundOutputs();
  QString outputsNote();
  double volume();
  QVariantList speeds();
  bool levelsLoudness();

  // Every movement of the volume slider; the end of the drag.
  Q_INVOKABLE void dragVolume(double volume);
  Q_INVOKABLE void endVolumeDrag();
  Q_INVOKABLE void chooseSoundOutput(const QString& name);
  Q_INVOKABLE void setSpeed(double speed);
  Q_INVOKABLE void setLevelsLoudness(bool on);
  // Moves playback to the device (empty: this device).
  Q_INVOKABLE void playOn(const QString& target);
  Q_INVOKABLE void connectBluetooth();

Q_SIGNALS:
  void outputChanged();
  void volumeChanged();
  void soundOutputChanged();
  void speedChanged();
  void levellingChanged();

protected:
  void onAttached() override;

private:
  std::optional<double> dragVolume_;
};

}  // namespace orvane
