#pragma once

#include "equaliser_settings.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace orvane::EqualiserCurve {

// The filters run at this rate in the player; the curve is computed for it.
inline constexpr double sampleRateHz = 48000;

// The gain of one filter, or of all in a row (without preamp), at a frequency, in dB.
double gainDb(const EqualiserFilter& filter, double frequencyHz);
double gainDb(const QList<EqualiserFilter>& filters, double frequencyHz);

// The preamp that keeps the curve's peak over the audible range at or below 0 dB: never a boost.
double automaticPreampDb(const QList<EqualiserFilter>& filters);
// The preamp in effect: the one set, or the automatic one.
double preampDb(const EqualiserSettings& settings);

// What the player is to do: the filters after the preamp in effect; none when the equaliser is off.
std::optional<Equalisation> equalisation(const EqualiserSettings& settings);

// The curve to draw: (frequency in Hz, gain in dB with the preamp) at points spaced evenly on a
// logarithmic axis from 20 Hz to 20 kHz.
QList<QPointF> points(const EqualiserSettings& settings, int count = 256);

}  // namespace orvane::EqualiserCurve
