/*
 * Gives QML the app-wide router from its cell, and turns a tab tap into a tab switch.
 */
#include "navigation_view_model.h"

#include "app_router_provider.h"

namespace orvane {

AppRouter* NavigationViewModel::router() { return cells().read(appRouterProvider).get(); }

void NavigationViewModel::selectTab(int tab)
{
  AppRouter* navigation = router();
  // The second argument is true only when the tapped tab is the one already shown.
  navigation->switchTab(tab, tab == navigation->currentTab());
}

}  // namespace orvane
