#pragma once

#include "features/player/model/equaliser_settings.h"

#include "core/view/view_model.h"

#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace orvane {

// The equaliser in the sound sheet: on or off, ten bands or an imported correction, the presets,
// the preamp and the curve the filters make.
class EqualiserModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool on READ on NOTIFY changed)
  // Each: label ("31", "1k"), gain (dB). Empty while an imported correction is in use.
  Q_PROPERTY(QVariantList bands READ bands NOTIFY changed)
  Q_PROPERTY(double bandLimit READ bandLimit CONSTANT)
  // The preamp's range by hand: as far down as a kept or imported one may go, up to a small lift.
  Q_PROPERTY(double lowestPreamp READ lowestPreamp CONSTANT)
  Q_PROPERTY(double highestPreamp READ highestPreamp CONSTANT)
  // Each: name, selected.
  Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
  // What replaced the bands, when a correction was imported; empty otherwise.
  Q_PROPERTY(QString correctionNote READ correctionNote NOTIFY changed)
  Q_PROPERTY(double preamp READ preamp NOTIFY changed)
  Q_PROPERTY(bool automaticPreamp READ automaticPreamp NOTIFY changed)
  Q_PROPERTY(QString preampText READ preampText NOTIFY changed)
  // Each: x (0..1 along a logarithmic axis from 20 Hz to 20 kHz), y (dB, preamp included).
  Q_PROPERTY(QVariantList curve READ curve NOTIFY changed)
public:
  using ViewModel::ViewModel;

  bool on();
  QVariantList bands();
  double bandLimit() const;
  double lowestPreamp() const;
  double highestPreamp() const;
  QVariantList presets();
  QString correctionNote();
  double preamp();
  bool automaticPreamp();
  QString preampText();
  QVariantList curve();

  Q_INVOKABLE void setOn(bool on);
  // While a slider is dragged, each step is heard and the last is kept when it is let go.
  Q_INVOKABLE void setBand(int index, double gainDb, bool dragging = false);
  Q_INVOKABLE void choosePreset(const QString& name);
  Q_INVOKABLE void setPreamp(double decibels, bool dragging = false);
  Q_INVOKABLE void keepDragged();
  Q_INVOKABLE void useAutomaticPreamp();
  // Asks for a correction file and reads it; a file that does not read changes nothing.
  Q_INVOKABLE void importCorrection();
  // The same for a file already chosen.
  void importCorrectionFrom(const QString& path);

Q_SIGNALS:
  void changed();

protected:
  void onAttached() override;

private:
  QCoro::Task<> _importCorrection();
  void change(const std::function<void(EqualiserSettings&)>& edit, bool dragging = false);
};

}  // namespace orvane
