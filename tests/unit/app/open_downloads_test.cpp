#include "open_downloads.h"

#include "features/downloads/repositories/downloads_storage.h"
#include "support/fakes/diagnostics_capture.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_standard_folders.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(OpenDownloads, CreatesTheFolderWithItsParents)
{
  QTemporaryDir root;
  FakePreferences preferences;
  FakeStandardFolders folders;
  folders.folder = root.filePath(QStringLiteral("not/yet/there"));
  const auto storage = _openDownloads(preferences, folders);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(storage->folder(), root.filePath(QStringLiteral("not/yet/there/downloads")));
  EXPECT_TRUE(QDir(storage->folder()).exists());
}

TEST(OpenDownloads, UnusableFolderIsLoggedAndTheRunGoesOnWithoutDownloads)
{
  QTemporaryDir root;
  QFile blocker(root.filePath(QStringLiteral("support")));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  FakePreferences preferences;
  FakeStandardFolders folders;
  DiagnosticsCapture log;
  for (const QString& folder : {blocker.fileName(), QString()}) {
    folders.folder = folder;
    EXPECT_EQ(_openDownloads(preferences, folders), nullptr);
  }
  ASSERT_EQ(log.lines.size(), 2);
  EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("Downloads are not available: Cannot create the folder ")));
  EXPECT_EQ(log.lines[1], QStringLiteral("Downloads are not available: no application support folder"));
}

}  // namespace
