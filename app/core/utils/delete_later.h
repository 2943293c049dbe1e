#pragma once

#include <QObject>

namespace orvane {

// For a std::unique_ptr to a QObject that may still be inside one of its own signals when its
// owner lets go: it goes once control is back in the event loop.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace orvane
