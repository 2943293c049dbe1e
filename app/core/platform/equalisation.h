#pragma once

#include <QList>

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

// What the equaliser does to the sound: the preamp first, then the filters in a row.
struct Equalisation {
  double preampDb = 0;
  QList<EqualiserFilter> filters;
  bool operator==(const Equalisation&) const = default;
};

}  // namespace orvane
