#pragma once

#include "core/view/view_model.h"

#include "support/event_loop.h"

#include <QStringList>

#include <memory>

namespace orvane::testing {

// Screens as a test opens them: view-models attached to the container, their transient messages
// collected in order.
struct ScreenMessages {
  QStringList messages;

  template <class Model>
  std::unique_ptr<Model> attachScreen(state::Container& container)
  {
    auto model = std::make_unique<Model>();
    QObject::connect(model.get(), &ViewModel::snackbar, [this](const QString& text) { messages << text; });
    model->attach(container);
    return model;
  }
  // Waits (bounded) until the message has been shown.
  bool says(const QString& text)
  {
    return runUntil([&] { return messages.contains(text); });
  }
};

}  // namespace orvane::testing
