#pragma once

#include "core/platform/equalisation.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orvane {

// This device's equaliser as kept in the preferences under "equaliser": one JSON object that other
// tools may write too. The ten bands, a preset and an imported correction all land in one form, a
// list of filters; the bands are ten peaks at the band centres.
struct EqualiserSettings {
  static constexpr std::array<double, 10> bandCentresHz{31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  static constexpr double bandQ = 1.41;
  static constexpr double bandLimitDb = 12;
  static constexpr int mostFilters = 20;
  // The most a filter or the preamp set by hand, kept or imported may lift or cut.
  static constexpr double largestGainDb = 30;

  bool on = false;
  // None: the preamp keeps the curve's peak at 0 dB (automaticPreampDb).
  std::optional<double> preampDb;
  QList<EqualiserFilter> filters;

  bool operator==(const EqualiserSettings&) const = default;

  // Ten peaks at the band centres with these gains (clamped to the bands' range).
  static QList<EqualiserFilter> bands(const std::array<double, 10>& gainsDb);
  // The band gains, when the filters are the ten bands; none for an imported correction.
  std::optional<std::array<double, 10>> bandGains() const;

  // Throws std::invalid_argument, naming what does not read.
  static EqualiserSettings fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
};

struct EqualiserPreset {
  QString name;
  std::array<double, 10> gainsDb;
};

// "Flat", "Bass boost", "Treble boost", "Vocal", "Loudness contour".
const QList<EqualiserPreset>& equaliserPresets();

}  // namespace orvane
