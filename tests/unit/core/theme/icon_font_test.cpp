/*
 * Checks loadIconFont against an asset folder: the folder named by ORVANE_TEST_ASSET_DIR loads
 * with nothing logged, while an empty folder makes it return false and log one line with the full
 * path of iconFontFile inside that folder.
 */
#include "core/theme/app_theme.h"
#include "core/theme/icon_font.h"

#include "support/fakes/diagnostics_capture.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(IconFont, TheShippedFontProvidesTheIconFamily)
{
  DiagnosticsCapture diagnostics;
  EXPECT_TRUE(loadIconFont(QStringLiteral(ORVANE_TEST_ASSET_DIR)));
  EXPECT_TRUE(diagnostics.lines.isEmpty()) << diagnostics.lines.join(u'\n').toStdString();
}

TEST(IconFont, AMissingFontFileIsLoggedWithItsPath)
{
  QTemporaryDir emptyAssets;
  DiagnosticsCapture diagnostics;
  EXPECT_FALSE(loadIconFont(emptyAssets.path()));
  EXPECT_EQ(diagnostics.lines,
            QStringList{QStringLiteral("Could not load the icon font: ") + QDir(emptyAssets.path()).filePath(iconFontFile)});
}

}  // namespace
