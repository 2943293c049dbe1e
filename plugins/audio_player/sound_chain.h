#pragma once

#include "core/platform/equalisation.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace orvane {

// One change sent to a filter of libmpv's chain as it plays: "af-command" label, command, argument.
struct FilterCommand {
  QByteArray label;
  QByteArray command;
  QByteArray argument;
  bool operator==(const FilterCommand&) const = default;
};

// What libmpv's audio filters do to the sound: the levelling gain first, then the equaliser's
// preamp and filters.
struct SoundChain {
  double levellingDb = 0;
  std::optional<Equalisation> equaliser;
  bool operator==(const SoundChain&) const = default;

  // libmpv's "af" value: empty when the chain changes nothing. Each step is a labelled filter of
  // its own, which a later change reaches with "af-command".
  QByteArray filterList() const;
  // The commands that turn the chain from into this one while it plays (a new list would rebuild
  // the chain and break the sound off); none when the steps differ and only a new list will do.
  std::optional<QList<FilterCommand>> commandsFrom(const SoundChain& from) const;
  // Every value of the chain as commands, for filters of its steps whose values are not known.
  QList<FilterCommand> commands() const;
  // This chain moved toward wanted by at most largestStepDb in the preamp and each filter's gain,
  // with the rest as wanted: a filter whose gain jumps rings. A cut of the preamp comes first, in
  // steps twice as large, and the filters follow once it is made; the levelling glides by itself.
  // The wanted chain itself when its steps differ (a new list cannot be eased into).
  SoundChain stepToward(const SoundChain& wanted, double largestStepDb) const;
};

}  // namespace orvane
