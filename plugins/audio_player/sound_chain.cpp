#include "sound_chain.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The equaliser runs at one rate whatever the song's: a filter past half a song's rate (a 22.05 kHz
// song has its 16 kHz band there) would fail in FFmpeg and bring libmpv down with the next change,
// and the curve shown is computed for this rate.
constexpr int equaliserRateHz = 48000;
// Short of half that rate, where a biquad stays stable.
constexpr double highestFrequencyHz = 20000;

QByteArray number(double value) { return QByteArray::number(value, 'f', 3); }

QByteArray decibels(double value) { return number(value) + "dB"; }

QByteArray filterLabel(qsizetype index) { return "eq" + QByteArray::number(index); }

QByteArray filterName(EqualiserFilter::Type type)
{
  switch (type) {
  case EqualiserFilter::Type::Peak: return "equalizer";
  case EqualiserFilter::Type::LowShelf: return "lowshelf";
  case EqualiserFilter::Type::HighShelf: return "highshelf";
  }
  return "equalizer";
}

double frequencyOf(const EqualiserFilter& filter) { return std::min(filter.frequencyHz, highestFrequencyHz); }

// "@label:lavfi=[graph]", the graph length-quoted: its '=', ':' and ',' would otherwise end it.
QByteArray step(const QByteArray& label, const QByteArray& graph)
{
  return '@' + label + ":lavfi=graph=%" + QByteArray::number(graph.size()) + '%' + graph;
}

bool levels(const SoundChain& chain) { return chain.equaliser || std::abs(chain.levellingDb) >= 0.005; }

bool sameSteps(const SoundChain& one, const SoundChain& other)
{
  if (levels(one) != levels(other) || one.equaliser.has_value() != other.equaliser.has_value())
    return false;
  if (!one.equaliser)
    return true;
  return std::ranges::equal(one.equaliser->filters, other.equaliser->filters,
                            [](const EqualiserFilter& a, const EqualiserFilter& b) { return a.type == b.type; });
}

}  // namespace

QByteArray SoundChain::filterList() const
{
  if (!levels(*this))
    return {};
  QByteArrayList steps{step("level", "volume=" + decibels(levellingDb))};
  if (equaliser) {
    steps.append(step("rate", "aresample=" + QByteArray::number(equaliserRateHz)));
    steps.append(step("preamp", "volume=" + decibels(equaliser->preampDb)));
    for (qsizetype i = 0; i < equaliser->filters.size(); ++i) {
      const EqualiserFilter& filter = equaliser->filters[i];
      steps.append(step(filterLabel(i), filterName(filter.type) + "=f=" + number(frequencyOf(filter)) +
                                            ":t=q:w=" + number(filter.q) + ":g=" + number(filter.gainDb)));
    }
  }
  return steps.join(',');
}

std::optional<QList<FilterCommand>> SoundChain::commandsFrom(const SoundChain& from) const
{
  if (!sameSteps(*this, from))
    return std::nullopt;
  QList<FilterCommand> commands;
  if (levellingDb != from.levellingDb && levels(*this))
    commands.append({"level", "volume", decibels(levellingDb)});
  if (!equaliser)
    return commands;
  if (equaliser->preampDb != from.equaliser->preampDb)
    commands.append({"preamp", "volume", decibels(equaliser->preampDb)});
  for (qsizetype i = 0; i < equaliser->filters.size(); ++i) {
    const EqualiserFilter& wanted = equaliser->filters[i];
    const EqualiserFilter& present = from.equaliser->filters[i];
    if (wanted.frequencyHz != present.frequencyHz)
      commands.append({filterLabel(i), "f", number(frequencyOf(wanted))});
    if (wanted.q != present.q)
      commands.append({filterLabel(i), "w", number(wanted.q)});
    if (wanted.gainDb != present.gainDb)
      commands.append({filterLabel(i), "g", number(wanted.gainDb)});
  }
  return commands;
}

}  // namespace orvane
