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

state::Consumer& ViewModel::cells()
{
  // A wiring mistake, not a state to live with: say which view-model, instead of a null access.
  if (!consumer_)
    qFatal("%s is used before it was attached to a container", metaObject()->className());
  return *consumer_;
}

void ViewModel::classBegin()
{
  QQmlEngine* engine = qmlEngine(this);
  auto* container = engine ? static_cast<state::Container*>(engine->property(containerProperty).value<void*>()) : nullptr;
  if (container)
    attach(*container);
}

}  // namespace orvane
