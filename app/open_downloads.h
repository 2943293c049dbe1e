#pragma once

#include <memory>

namespace orvane {

class DownloadsStorage;
class PreferencesStore;
class StandardFolders;

// The downloads store in "downloads" under the application-support folder, or none (after a
// diagnostic) when that folder cannot be found or made.
std::shared_ptr<DownloadsStorage> _openDownloads(PreferencesStore& preferences, StandardFolders& folders);

}  // namespace orvane
