#pragma once

#include "cells.h"
#include "slot.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvane {
class Clock;
}  // namespace orvane

namespace orvane::state {

// A ready object that replaces a value cell's creation, fixed when the root container is made.
struct Override {
  const void* declaration;
  std::shared_ptr<void> value;
};

template <class T, class K>
Override overrideWith(const ValueCell<T, K>& cell, std::shared_ptr<T> value)
{
  return Override{&cell, std::move(value)};
}

// Owns every cell instance of the application. Application code reaches it through a Ref (inside
// cells and holders) or a Consumer (view-models); main and tests use it directly.
class Container {
public:
  explicit Container(std::vector<Override> overrides = {});
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // For work that waits and then reaches the container itself rather than one holder: empty once
  // the container has gone, as it has when the app closed meanwhile.
  std::weak_ptr<Container> lifetime() const { return self_; }

  template <class Cell>
  auto read(const Cell& cell)
  {
    auto slot = slotFor(bind(cell));
    return slot->state();
  }

  template <class Cell>
  auto readHolder(const Cell& cell)
  {
    auto slot = slotFor(bind(cell));
    return slot->holder();
  }

  template <class Cell>
  void invalidate(const Cell& cell)
  {
    if (auto slot = existingSlot(bind(cell)))
      slot->invalidate();
  }

  // Invalidates every instance of a keyed cell.
  template <class Decl>
  void invalidateAll(const Decl& declaration)
  {
    for (const auto& slot : slotsOf(declaration))
      slot->invalidate();
  }

  // The slot of a cell instance, created (not yet built) on first use.
  template <class Decl>
  std::shared_ptr<typename Decl::Slot> slotFor(const Bound<Decl>& bound)
  {
    auto& instances = family<Decl>(*bound.declaration);
    auto found = instances.find(bound.key);
    if (found != instances.end())
      return found->second;
    auto slot = std::make_shared<typename Decl::Slot>(*this, *bound.declaration, bound.key);
    slot->setForget([&instances, key = bound.key] { instances.erase(key); });
    instances.emplace(bound.key, slot);
    creationOrder_.push_back(slot);
    return slot;
  }

  template <class Decl>
  std::shared_ptr<typename Decl::Slot> existingSlot(const Bound<Decl>& bound)
  {
    auto& instances = family<Decl>(*bound.declaration);
    auto found = instances.find(bound.key);
    return found == instances.end() ? nullptr : found->second;
  }

  template <class Decl>
  std::vector<std::shared_ptr<typename Decl::Slot>> slotsOf(const Decl& declaration)
  {
    std::vector<std::shared_ptr<typename Decl::Slot>> slots;
    for (const auto& [key, slot] : family<Decl>(declaration))
      slots.push_back(slot);
    return slots;
  }

  const std::shared_ptr<void>* overrideFor(const void* declaration) const;

  // The clock of this container (clockProvider), used for retries of failing builds.
  Clock& clock();

private:
  struct FamilyBase {
    virtual ~FamilyBase() = default;
  };
  template <class Decl>
  struct Family : FamilyBase {
    std::map<typename Decl::Key, std::shared_ptr<typename Decl::Slot>> instances;
  };

  template <class Decl>
  auto& family(const Decl& declaration)
  {
    auto& entry = families_[&declaration];
    if (!entry)
      entry = std::make_unique<Family<Decl>>();
    return static_cast<Family<Decl>&>(*entry).instances;
  }

  std::unordered_map<const void*, std::shared_ptr<void>> overrides_;
  std::unordered_map<const void*, std::unique_ptr<FamilyBase>> families_;
  std::vector<std::weak_ptr<SlotBase>> creationOrder_;
  std::shared_ptr<Container> self_{this, [](Container*) {}};
};

}  // namespace orvane::state
