/*
 * Turns each report into a fresh error state and returns it.
 */
#include "playback_error.h"

namespace orvane {

PlaybackError PlaybackErrorNotifier::report(const QString& message)
{
  PlaybackError error{message};
  setState(error);
  return error;
}

}  // namespace orvane
