#include "view_model.h"

namespace orvane {

namespace {

const char* const containerProperty = "orvaneContainer";

}  // namespace

ViewModel::~ViewModel() = default;

void ViewModel::attach(state::Container& container)
{
  consumer_ = std::make_unique<state::Consumer>(container);
  onAttached();
}

void ViewModel::setContainerFor(QQmlEngine& engine, state::Container& container)
{
  engine.setProperty(containerProperty, QVariant::fromValue(static_cast<void*>(&container)));
}

void ViewModel::classBegin()
{
  QQmlEngine* engine = qmlEngine(this);
  auto* container = engine ? static_cast<state::Container*>(engine->property(containerProperty).value<void*>()) : nullptr;
  if (container)
    attach(*container);
}

}  // namespace orvane
