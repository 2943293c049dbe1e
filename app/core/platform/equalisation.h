#pragma once

#include <QList>

#include <algorithm>

namespace orvane {

// One biquad of the equaliser: a peaking filter or a shelf, in the usual (cookbook) forms, a
// shelf's slope given by its Q like a peak's width.
struct EqualiserFilter {
  enum class Type { Peak, LowShelf, HighShelf };
  Type type = Type::Peak;
  double frequencyHz = 1000;
  double gainDb = 0;
  double q = 1.0;
  bool operator==(const EqualiserFilter&) const = default;
};

// The highest frequency a filter is played at, whatever it was set to: short of half the rate the
// equaliser runs at, where a biquad stays stable. The curve shown is computed for what is played.
inline constexpr double highestPlayedFrequencyHz = 20000;
inline double playedFrequencyHz(const EqualiserFilter& filter)
{
  return std::min(filter.frequencyHz, highestPlayedFrequencyHz);
}

// What the equaliser does to the sound: the preamp first, then the filters in a row.
struct Equalisation {
  double preampDb = 0;
  QList<EqualiserFilter> filters;
  bool operator==(const Equalisation&) const = default;
};

}  // namespace orvane
