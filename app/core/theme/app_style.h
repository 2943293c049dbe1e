#pragma once

namespace orvane {

// Chooses the Material style, dark, with the application's accent, for every window and popup.
// Must run before the first QML is loaded.
void applyAppStyle();

}  // namespace orvane
