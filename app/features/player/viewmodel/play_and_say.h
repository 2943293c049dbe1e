#pragma once

#include <qcoro/qcorotask.h>

namespace orvane {

class ViewModel;

// Waits for a play started from a screen. A failure goes to the diagnostic log and, while the
// screen still exists, to its message line as "Could not play this song: …".
QCoro::Task<> playAndSay(ViewModel& screen, QCoro::Task<> playing);

}  // namespace orvane
