/*
 * Implements the Ref members that depend on whether its generation is still mounted: invalidating
 * its own cell, dispose callbacks, the check made before reading other cells, and keeping
 * subscriptions until the generation ends.
 */
#include "ref.h"

#include "errors.h"

namespace orvane::state {

Ref::Ref(SlotBase& slot, Generation& generation)
    : CellAccess(slot.container()), self_(slot.weak_from_this()), name_(slot.name()), generation_(generation)
{
}

void Ref::invalidateSelf()
{
  if (auto self = self_.lock(); self && generation_.mounted)
    self->invalidate();
}

void Ref::onDispose(std::function<void()> callback)
{
  // A callback registered after the build ended runs at once, because an ended generation never
  // runs its list again.
  if (generation_.mounted)
    generation_.disposeCallbacks.push_back(std::move(callback));
  else
    callback();
}

void Ref::requireUsable() const
{
  if (!generation_.mounted)
    throw ProgrammingFault(name_ + QStringLiteral(" used other cells after it was disposed"));
}

void Ref::keep(std::shared_ptr<void> subscription)
{
  generation_.subscriptions.push_back(std::move(subscription));
}

}  // namespace orvane::state
