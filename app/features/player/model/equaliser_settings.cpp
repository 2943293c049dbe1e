/*
 * Reads and writes the equaliser's JSON form, refusing any value outside what the filters can use,
 * and converts between the ten graphic bands and the general filter list. fromJson and toJson
 * share one table of type names, so a type toJson finds in the table is written under a name
 * fromJson reads back. bands builds the ten peaks from gains, and bandGains recovers those gains
 * when the filters still match the bands. The presets are gain arrays to be passed to bands.
 */
#include "equaliser_settings.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvane {

namespace {

// The table is searched both ways: fromJson looks up by name, toJson by type.
constexpr struct {
  EqualiserFilter::Type type;
  const char* name;
} typeNames[] = {
    {EqualiserFilter::Type::Peak, "peak"},
    {EqualiserFilter::Type::LowShelf, "low_shelf"},
    {EqualiserFilter::Type::HighShelf, "high_shelf"},
};

// What a biquad at 48 kHz can be: below the ear's range, short of the Nyquist frequency.
constexpr double lowestHz = 1;
constexpr double highestHz = 23000;
constexpr double smallestQ = 0.05;
constexpr double largestQ = 30;

double numberOf(const QJsonObject& json, const char* key, double lowest, double highest)
{
  const QJsonValue value = json.value(QLatin1String(key));
  if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < lowest || value.toDouble() > highest)
    throw std::invalid_argument(std::string("\"") + key + "\" is not a number from " + std::to_string(lowest) +
                                " to " + std::to_string(highest));
  return value.toDouble();
}

EqualiserFilter filterOf(const QJsonValue& value)
{
  if (!value.isObject())
    throw std::invalid_argument("a filter is not an object");
  const QJsonObject json = value.toObject();
  // A missing or non-string type reads as an empty string, which matches no name and so throws.
  const QString typeName = json.value(QStringLiteral("type")).toString();
  const auto type = std::find_if(std::begin(typeNames), std::end(typeNames),
                                 [&](const auto& known) { return typeName == QLatin1String(known.name); });
  if (type == std::end(typeNames))
    throw std::invalid_argument("a filter's \"type\" is not peak, low_shelf or high_shelf");
  return {type->type, numberOf(json, "freq_hz", lowestHz, highestHz),
          numberOf(json, "gain_db", -EqualiserSettings::largestGainDb, EqualiserSettings::largestGainDb),
          numberOf(json, "q", smallestQ, largestQ)};
}

}  // namespace

QList<EqualiserFilter> EqualiserSettings::bands(const std::array<double, 10>& gainsDb)
{
  QList<EqualiserFilter> filters;
  // Gains beyond the band limit are clamped: 15 becomes 12 and -20 becomes -12.
  for (size_t i = 0; i < bandCentresHz.size(); ++i)
    filters.append({EqualiserFilter::Type::Peak, bandCentresHz[i], std::clamp(gainsDb[i], -bandLimitDb, bandLimitDb), bandQ});
  return filters;
}

std::optional<std::array<double, 10>> EqualiserSettings::bandGains() const
{
  // Any count other than ten, as with an imported correction, means the filters are not the bands.
  if (filters.size() != static_cast<qsizetype>(bandCentresHz.size()))
    return std::nullopt;
  std::array<double, 10> gains{};
  for (size_t i = 0; i < bandCentresHz.size(); ++i) {
    const EqualiserFilter& filter = filters[static_cast<qsizetype>(i)];
    // Small tolerances let kept values off by rounding still read as bands: the centre within 0.5
    // Hz, Q within 0.005 of bandQ, and the gain within the band limit. Any other filter means the
    // list is not the bands.
    if (filter.type != EqualiserFilter::Type::Peak || std::abs(filter.frequencyHz - bandCentresHz[i]) > 0.5 ||
        std::abs(filter.q - bandQ) > 0.005 || std::abs(filter.gainDb) > bandLimitDb)
      return std::nullopt;
    gains[i] = filter.gainDb;
  }
  return gains;
}

EqualiserSettings EqualiserSettings::fromJson(const QJsonObject& json)
{
  EqualiserSettings settings;
  const QJsonValue on = json.value(QStringLiteral("on"));
  if (!on.isBool())
    throw std::invalid_argument("\"on\" is not true or false");
  settings.on = on.toBool();
  const QJsonValue preamp = json.value(QStringLiteral("preamp_db"));
  // A null or absent preamp_db leaves the automatic preamp; any other value must be a number
  // within ±30 dB.
  if (!preamp.isNull() && !preamp.isUndefined())
    settings.preampDb =
        numberOf(json, "preamp_db", -EqualiserSettings::largestGainDb, EqualiserSettings::largestGainDb);
  const QJsonValue filters = json.value(QStringLiteral("filters"));
  // More than 20 filters are refused before any is read, while an empty array is accepted.
  if (!filters.isArray() || filters.toArray().size() > mostFilters)
    throw std::invalid_argument("\"filters\" is not a list of at most 20 filters");
  for (const QJsonValue& filter : filters.toArray())
    settings.filters.append(filterOf(filter));
  return settings;
}

QJsonObject EqualiserSettings::toJson() const
{
  QJsonArray list;
  for (const EqualiserFilter& filter : filters) {
    const auto type = std::find_if(std::begin(typeNames), std::end(typeNames),
                                   [&](const auto& known) { return known.type == filter.type; });
    list.append(QJsonObject{{QStringLiteral("type"), QLatin1String(type->name)},
                            {QStringLiteral("freq_hz"), filter.frequencyHz},
                            {QStringLiteral("gain_db"), filter.gainDb},
                            {QStringLiteral("q"), filter.q}});
  }
  return {{QStringLiteral("on"), on},
          {QStringLiteral("preamp_db"), preampDb ? QJsonValue(*preampDb) : QJsonValue(QJsonValue::Null)},
          {QStringLiteral("filters"), list}};
}

const QList<EqualiserPreset>& equaliserPresets()
{
  // Each preset holds ten gains in band order, from 31 Hz to 16 kHz, all within the ±12 dB band
  // limit.
  static const QList<EqualiserPreset> presets{
      {QStringLiteral("Flat"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {QStringLiteral("Bass boost"), {6, 5, 4, 2, 0, 0, 0, 0, 0, 0}},
      {QStringLiteral("Treble boost"), {0, 0, 0, 0, 0, 0, 2, 4, 5, 6}},
      {QStringLiteral("Vocal"), {-2, -2, -1, 1, 3, 4, 3, 1, 0, -1}},
      {QStringLiteral("Loudness contour"), {6, 4, 2, 0, -1, -1, 0, 2, 3, 4}},
  };
  return presets;
}

}  // namespace orvane
