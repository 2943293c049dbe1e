#pragma once

#include "app_router.h"

#include "core/view/view_model.h"

namespace orvane {

// What the root view and the shell need of the router: its stacks, and the tab bar's rule.
class NavigationViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(orvane::AppRouter* router READ router CONSTANT)
public:
  using ViewModel::ViewModel;

  AppRouter* router();

  // A tap on a tab: another tab is shown as it was left; the selected one returns to its first
  // screen.
  Q_INVOKABLE void selectTab(int tab);
};

}  // namespace orvane
