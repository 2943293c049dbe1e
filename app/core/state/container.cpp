/*
 * Fills the container's override table, disposes cells newest first, and sorts build failures for
 * the retry logic.
 */
#include "container.h"

#include "clock_provider.h"
#include "typed_slots.h"

#include <algorithm>

namespace orvane::state {

Container::Container(std::vector<Override> overrides)
{
  // Overrides are keyed by the declaration's address; emplace does not replace, so a repeated
  // declaration keeps its first value.
  for (auto& fixed : overrides)
    overrides_.emplace(fixed.declaration, std::move(fixed.value));
}

Container::~Container()
{
  // Resetting the only owner of self_ empties every handle from lifetime(), so work that resumes
  // during disposal sees the container as gone.
  self_.reset();
  // Later cells may use earlier ones while they are disposed, so they go first.
  for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
    // Slots that were already freed are skipped through their expired weak pointers.
    if (auto slot = it->lock())
      slot->dispose();
  }
}

const std::shared_ptr<void>* Container::overrideFor(const void* declaration) const
{
  auto found = overrides_.find(declaration);
  return found == overrides_.end() ? nullptr : &found->second;
}

Clock& Container::clock() { return *read(clockProvider); }

namespace retry {

bool isRetryable(const std::exception_ptr& failure)
{
  try {
    std::rethrow_exception(failure);
  } catch (const std::logic_error&) {
    return false;
  } catch (const PassOnFailure&) {
    return false;
  } catch (...) {
    // Any other failure, including non-std exceptions, counts as retryable.
    return true;
  }
}

QString messageOf(const std::exception_ptr& failure)
{
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace retry

}  // namespace orvane::state
