#pragma once

#include <QObject>
#include <QQuickItem>

#include <functional>

namespace orvane::testing {

// The last object below root that matches, searching QObject children and, for items, their child
// items too: screens that a stack made hang from it as items, not as QObject children.
inline QObject* lastObjectBelow(QObject* root, const std::function<bool(QObject*)>& matches)
{
  QObject* found = nullptr;
  QObjectList below = root->children();
  if (auto* item = qobject_cast<QQuickItem*>(root)) {
    for (QQuickItem* child : item->childItems()) {
      if (!below.contains(child))
        below << child;
    }
  }
  for (QObject* child : below) {
    if (matches(child))
      found = child;
    if (QObject* deeper = lastObjectBelow(child, matches))
      found = deeper;
  }
  return found;
}

template <class Type>
Type* lastBelow(QObject* root)
{
  return qobject_cast<Type*>(lastObjectBelow(root, [](QObject* object) { return qobject_cast<Type*>(object) != nullptr; }));
}

}  // namespace orvane::testing
