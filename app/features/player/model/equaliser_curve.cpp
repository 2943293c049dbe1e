#include "equaliser_curve.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace orvane::EqualiserCurve {

namespace {

// The curve is drawn over what is heard.
constexpr double lowestHz = 20;
constexpr double highestHz = 20000;
// The preamp keeps every frequency the filters reach below full scale, heard or not: a shelf
// goes on rising below 20 Hz and above 20 kHz, and what it lifts there clips all the same.
constexpr double lowestReachedHz = 1;
constexpr double highestReachedHz = sampleRateHz / 2 * 0.995;
// Fine enough that a narrow peak's top is not stepped over.
constexpr int peakSearchPoints = 4096;

struct Biquad {
  double b0, b1, b2, a0, a1, a2;
};

Biquad biquadOf(const EqualiserFilter& filter)
{
  const double a = std::pow(10.0, filter.gainDb / 40.0);
  const double w0 = 2 * std::numbers::pi * playedFrequencyHz(filter) / sampleRateHz;
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / (2 * filter.q);
  const double shelfTerm = 2 * std::sqrt(a) * alpha;
  switch (filter.type) {
  case EqualiserFilter::Type::Peak:
    return {1 + alpha * a, -2 * cosW0, 1 - alpha * a, 1 + alpha / a, -2 * cosW0, 1 - alpha / a};
  case EqualiserFilter::Type::LowShelf:
    return {a * ((a + 1) - (a - 1) * cosW0 + shelfTerm), 2 * a * ((a - 1) - (a + 1) * cosW0),
            a * ((a + 1) - (a - 1) * cosW0 - shelfTerm), (a + 1) + (a - 1) * cosW0 + shelfTerm,
            -2 * ((a - 1) + (a + 1) * cosW0), (a + 1) + (a - 1) * cosW0 - shelfTerm};
  case EqualiserFilter::Type::HighShelf:
    return {a * ((a + 1) + (a - 1) * cosW0 + shelfTerm), -2 * a * ((a - 1) + (a + 1) * cosW0),
            a * ((a + 1) + (a - 1) * cosW0 - shelfTerm), (a + 1) - (a - 1) * cosW0 + shelfTerm,
            2 * ((a - 1) - (a + 1) * cosW0), (a + 1) - (a - 1) * cosW0 - shelfTerm};
  }
  return {1, 0, 0, 1, 0, 0};
}

// The index-th of count frequencies spread evenly on a logarithmic axis.
double frequencyAt(int index, int count, double lowest = lowestHz, double highest = highestHz)
{
  return lowest * std::pow(highest / lowest, static_cast<double>(index) / (count - 1));
}

}  // namespace

double gainDb(const EqualiserFilter& filter, double frequencyHz)
{
  const Biquad f = biquadOf(filter);
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * frequencyHz / sampleRateHz);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> response = (f.b0 + f.b1 * z1 + f.b2 * z2) / (f.a0 + f.a1 * z1 + f.a2 * z2);
  return 20 * std::log10(std::abs(response));
}

double gainDb(const QList<EqualiserFilter>& filters, double frequencyHz)
{
  double total = 0;
  for (const EqualiserFilter& filter : filters)
    total += gainDb(filter, frequencyHz);
  return total;
}

double automaticPreampDb(const QList<EqualiserFilter>& filters)
{
  double peak = 0;
  for (int i = 0; i < peakSearchPoints; ++i)
    peak = std::max(peak, gainDb(filters, frequencyAt(i, peakSearchPoints, lowestReachedHz, highestReachedHz)));
  // Rounded down to a tenth of a dB, so the shown figure never promises more headroom than there is.
  return peak <= 0 ? 0.0 : -std::ceil(peak * 10) / 10;
}

double preampDb(const EqualiserSettings& settings)
{
  return settings.preampDb.value_or(automaticPreampDb(settings.filters));
}

std::optional<Equalisation> equalisation(const EqualiserSettings& settings)
{
  if (!settings.on)
    return std::nullopt;
  return Equalisation{preampDb(settings), settings.filters};
}

QList<QPointF> points(const EqualiserSettings& settings, int count)
{
  const double preamp = preampDb(settings);
  QList<QPointF> curve;
  for (int i = 0; i < count; ++i) {
    const double frequency = frequencyAt(i, count);
    curve.append({frequency, preamp + gainDb(settings.filters, frequency)});
  }
  return curve;
}

}  // namespace orvane::EqualiserCurve
