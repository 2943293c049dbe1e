#pragma once

#include <QString>

namespace orvane {

class PreferencesStore;

// The songs saved on this device: one subfolder per user under folder, and an index per user in
// the preferences store. Saving, reading and removing come with the offline downloads.
class DownloadsStorage {
public:
  DownloadsStorage(QString folder, PreferencesStore& preferences)
      : folder_(std::move(folder)), preferences_(preferences)
  {
  }

  const QString& folder() const { return folder_; }
  PreferencesStore& preferences() const { return preferences_; }

private:
  QString folder_;
  PreferencesStore& preferences_;
};

}  // namespace orvane
