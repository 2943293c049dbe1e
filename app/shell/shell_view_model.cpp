#include "shell_view_model.h"

#include "features/player/viewmodel/play_queue.h"

namespace orvane {

void ShellViewModel::onAttached() { cells().watch(playQueueProvider, [] {}); }

}  // namespace orvane
