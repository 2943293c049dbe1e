#pragma once

#include "core/platform/platform.h"

#include <QObject>

#include <memory>
#include <vector>

namespace orvane {

// Fills the services a native plug-in failed to provide with stand-ins that fail every call with a
// clear reason, so the app still starts: without a key store the saved login cannot be read (the
// user starts signed out), without an audio player every song reports that it cannot play, without the URL opener
// nothing opens. Each
// missing plug-in is written to the diagnostic log. The stand-ins go into `owned`.
void standInForMissingServices(Platform& platform, std::vector<std::unique_ptr<QObject>>& owned);

}  // namespace orvane
