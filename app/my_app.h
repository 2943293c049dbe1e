#pragma once

namespace orvane {

class AppRun;

// Shows the root view: title "Orvane Music", the dark theme whatever the system uses, English
// (United States) as the only locale.
void showMyApp(AppRun& run);

}  // namespace orvane
