#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace orvane {

class ViewModel;

// Waits for an action that gives its failure's message, then says on the screen (while it still
// exists) the success text, or the failure's message after failurePrefix.
QCoro::Task<> sayOutcome(ViewModel& screen, QCoro::Task<std::optional<QString>> action, QString success,
                         QString failurePrefix = {});

}  // namespace orvane
