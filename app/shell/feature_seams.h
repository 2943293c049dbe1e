#pragma once

#include "core/state/container.h"

#include <vector>

namespace orvane {

// Features include only the ones below them; where a lower feature must reach a higher one, it
// declares a seam and the higher feature fills it here. Every root container, the app's and the
// tests', is made with these overrides added to its own, so none runs without a seam filled.
std::vector<state::Override> withFeatureSeams(std::vector<state::Override> overrides);

}  // namespace orvane
