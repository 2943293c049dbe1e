#pragma once

#include <QString>

namespace orvane {

// Where the icon font sits inside the asset folder.
inline const QString iconFontFile = QStringLiteral("assets/fonts/MaterialIcons-Regular.ttf");

// Loads the icon font shipped in the asset folder, so icons draw as pictures on machines that do
// not have the font installed (Windows among them) instead of as their names. Returns whether it
// loaded; a failure is written to the diagnostic log.
bool loadIconFont(const QString& assetFolder);

}  // namespace orvane
