#include "shell_view_model.h"

#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/playback_error.h"
#include "features/player/viewmodel/sound_output.h"
#include "features/remote/viewmodel/remote_receiver.h"

namespace orvane {

void ShellViewModel::onAttached()
{
  cells().watch(playQueueProvider, [] {});
  // From the first main screen on, this device answers the account's other devices.
  cells().watch(remoteReceiverProvider, [] {});
  // The chosen sound output follows the outputs as they come and go.
  cells().watch(soundOutputProvider, [] {});
  cells().listen(playbackErrorProvider, [this](const auto&, const auto& next) {
    if (next)
      Q_EMIT snackbar(next->message);
  });
}

}  // namespace orvane
