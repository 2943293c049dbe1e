#pragma once

#include "core/platform/standard_folders.h"

#include <stdexcept>

namespace orvane::testing {

// An application-support folder of the test's choice; an empty one means the system has none.
class FakeStandardFolders final : public StandardFolders {
public:
  QString folder;
  QString runtimeFolder;

  QString applicationSupport() const override
  {
    if (folder.isEmpty())
      throw std::runtime_error("no application support folder");
    return folder;
  }
  QString runtime() const override { return runtimeFolder; }
};

}  // namespace orvane::testing
