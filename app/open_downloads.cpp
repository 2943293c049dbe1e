/*
 * Opens the downloads store in a "downloads" folder under application support, making the folder
 * first; any exception on the way is logged and gives a null store instead.
 */
#include "open_downloads.h"

#include "core/platform/standard_folders.h"
#include "core/utils/diagnostics.h"
#include "features/downloads/repositories/downloads_storage.h"

#include <QDir>

namespace orvane {

std::shared_ptr<DownloadsStorage> _openDownloads(PreferencesStore& preferences, StandardFolders& folders)
{
  try {
    const QString folder = QDir(folders.applicationSupport()).filePath(QStringLiteral("downloads"));
    // mkpath also succeeds when the folder already exists; a failure is thrown so the catch below
    // reports it like any other error.
    if (!QDir().mkpath(folder))
      throw std::runtime_error((QStringLiteral("Cannot create the folder ") + folder).toStdString());
    auto storage = std::make_shared<DownloadsStorage>(folder, preferences);
    storage->removeLeftovers();
    return storage;
  } catch (const std::exception& error) {
    logDiagnostic(QStringLiteral("Downloads are not available: "), QString::fromUtf8(error.what()));
    return nullptr;
  }
}

}  // namespace orvane
