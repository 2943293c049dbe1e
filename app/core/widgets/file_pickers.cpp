/*
 * Every picker goes through one helper that catches any exception from chooseFile, whatever its
 * type, and gives nothing instead. A caller therefore gets the same result for a cancelled chooser
 * and a broken one.
 */
#include "file_pickers.h"

#include "core/platform/file_chooser.h"

namespace orvane {

namespace {

QCoro::Task<std::optional<QString>> pick(FileChooser& chooser, FileKind kind)
{
  try {
    co_return co_await chooser.chooseFile(kind);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

QCoro::Task<std::optional<QString>> pickAudio(FileChooser& chooser) { return pick(chooser, FileKind::Audio); }

QCoro::Task<std::optional<QString>> pickImage(FileChooser& chooser) { return pick(chooser, FileKind::Image); }

QCoro::Task<std::optional<QString>> pickText(FileChooser& chooser) { return pick(chooser, FileKind::Text); }

}  // namespace orvane
