#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvane {

class FileChooser;

// One audio, image or text file chosen by the user, or none. Never fails towards the caller: a
// cancelled or broken chooser gives none.
QCoro::Task<std::optional<QString>> pickAudio(FileChooser& chooser);
QCoro::Task<std::optional<QString>> pickImage(FileChooser& chooser);
QCoro::Task<std::optional<QString>> pickText(FileChooser& chooser);

}  // namespace orvane
