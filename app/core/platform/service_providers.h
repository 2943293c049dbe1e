#pragma once

#include "clipboard.h"
#include "file_chooser.h"
#include "host_name.h"
#include "url_opener.h"

#include "core/state/state.h"

namespace orvane {

// The desktop services of this run that cells use, given to the root container at start-up.
inline const auto clipboardProvider = state::ValueCell<Clipboard>::mustBeOverridden(QStringLiteral("clipboardProvider"));
inline const auto urlOpenerProvider = state::ValueCell<UrlOpener>::mustBeOverridden(QStringLiteral("urlOpenerProvider"));
inline const auto fileChooserProvider = state::ValueCell<FileChooser>::mustBeOverridden(QStringLiteral("fileChooserProvider"));
inline const auto hostNameProvider = state::ValueCell<HostName>::mustBeOverridden(QStringLiteral("hostNameProvider"));

}  // namespace orvane
