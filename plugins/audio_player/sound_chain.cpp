#include "sound_chain.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The equaliser runs at one rate whatever the song's: a filter past half a song's rate (a 22.05 kHz
// song has its 16 kHz band there) would fail in FFmpeg and bring libmpv down with the next change,
// and the curve shown is computed for this rate.
constexpr int equaliserRateHz = 48000;
// Transposed direct form II: its state carries over when the coefficients change as it plays.
// FFmpeg's default direct form I keeps past samples that belong to the old coefficients, and a
// bass band moved by 12 dB then overshoots to more than twice the level for tens of milliseconds;
// the zero-delay form has no overshoot, but its output jumps with a band's gain.
constexpr char equaliserForm[] = ":a=tdii";
// A gain that jumps makes the waveform jump, which is heard as a click: the levelling and the
// preamp glide to a new gain by a small step a frame. The equaliser's frames are cut this short
// (at 48 kHz, 0.75 dB every 11 ms: 12 dB in under 200 ms); shorter ones cost the filters markedly
// more. The levelling, which changes only when it is switched, glides over the song's own frames.
constexpr char shortFrames[] = "asetnsamples=n=512:p=0";
constexpr char glideStepDb[] = "0.75";

QByteArray number(double value) { return QByteArray::number(value, 'f', 3); }

// FFmpeg's volume filter evaluates this every frame with "volume" the gain it gave the last one;
// before the first frame there is none, and the gain is there at once.
QByteArray glidingGain(double decibels)
{
  const QByteArray target = number(decibels);
  return "if(gt(volume,0),volume*pow(10,clip(" + target + "-log(volume)*8.685889638,-" + glideStepDb + "," +
         glideStepDb + ")/20),pow(10," + target + "/20))";
}

QByteArray volumeFilter(double decibels) { return "volume=eval=frame:volume='" + glidingGain(decibels) + "'"; }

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

// A gain moved by at most largestStepDb.
double approach(double from, double to, double largestStepDb)
{
  return from + std::clamp(to - from, -largestStepDb, largestStepDb);
}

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

// The commands that give the filters of chain's steps its values: those that differ from from's,
// or all of them.
QList<FilterCommand> commandsOf(const SoundChain& chain, const SoundChain* from)
{
  const auto differs = [from](auto value, auto present) { return !from || value != present; };
  QList<FilterCommand> commands;
  if (levels(chain) && differs(chain.levellingDb, from ? from->levellingDb : 0))
    commands.append({"level", "volume", glidingGain(chain.levellingDb)});
  if (!chain.equaliser)
    return commands;
  if (differs(chain.equaliser->preampDb, from ? from->equaliser->preampDb : 0))
    commands.append({"preamp", "volume", glidingGain(chain.equaliser->preampDb)});
  for (qsizetype i = 0; i < chain.equaliser->filters.size(); ++i) {
    const EqualiserFilter& wanted = chain.equaliser->filters[i];
    const EqualiserFilter present = from ? from->equaliser->filters[i] : EqualiserFilter{};
    if (differs(wanted.frequencyHz, present.frequencyHz))
      commands.append({filterLabel(i), "f", number(playedFrequencyHz(wanted))});
    if (differs(wanted.q, present.q))
      commands.append({filterLabel(i), "w", number(wanted.q)});
    if (differs(wanted.gainDb, present.gainDb))
      commands.append({filterLabel(i), "g", number(wanted.gainDb)});
  }
  return commands;
}

}  // namespace

QByteArray SoundChain::filterList() const
{
  if (!levels(*this))
    return {};
  QByteArrayList steps{step("level", volumeFilter(levellingDb))};
  if (equaliser) {
    steps.append(step("rate", "aresample=" + QByteArray::number(equaliserRateHz)));
    steps.append(step("preamp", shortFrames + (',' + volumeFilter(equaliser->preampDb))));
    for (qsizetype i = 0; i < equaliser->filters.size(); ++i) {
      const EqualiserFilter& filter = equaliser->filters[i];
      steps.append(step(filterLabel(i), filterName(filter.type) + "=f=" + number(playedFrequencyHz(filter)) +
                                            ":t=q:w=" + number(filter.q) + ":g=" + number(filter.gainDb) + equaliserForm));
    }
  }
  return steps.join(',');
}

std::optional<QList<FilterCommand>> SoundChain::commandsFrom(const SoundChain& from) const
{
  if (!sameSteps(*this, from))
    return std::nullopt;
  return commandsOf(*this, &from);
}

QList<FilterCommand> SoundChain::commands() const { return commandsOf(*this, nullptr); }

SoundChain SoundChain::stepToward(const SoundChain& wanted, double largestStepDb) const
{
  if (!sameSteps(*this, wanted))
    return wanted;
  SoundChain next = wanted;
  if (!next.equaliser)
    return next;
  // The preamp's filter glides to a new gain over a few frames while a filter takes its step at
  // once: a cut of the preamp is made first, or the boosts it makes room for would clip meanwhile.
  if (wanted.equaliser->preampDb < equaliser->preampDb) {
    next.equaliser = equaliser;
    next.equaliser->preampDb = approach(equaliser->preampDb, wanted.equaliser->preampDb, 2 * largestStepDb);
    return next;
  }
  next.equaliser->preampDb = approach(equaliser->preampDb, wanted.equaliser->preampDb, largestStepDb);
  for (qsizetype i = 0; i < next.equaliser->filters.size(); ++i)
    next.equaliser->filters[i].gainDb =
        approach(equaliser->filters[i].gainDb, wanted.equaliser->filters[i].gainDb, largestStepDb);
  return next;
}

}  // namespace orvane
