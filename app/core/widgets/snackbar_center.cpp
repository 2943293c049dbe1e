/*
 * The folder named by the host is kept in a function-local static. logo() joins the branding path
 * onto it at each call, so setFolder must come first.
 */
#include "snackbar_center.h"

#include <QDir>
#include <QUrl>

namespace orvane {

namespace {

QString& assetFolder()
{
  static QString folder;
  return folder;
}

}  // namespace

void AppAssets::setFolder(const QString& folder) { assetFolder() = folder; }

QUrl AppAssets::logo()
{
  return QUrl::fromLocalFile(QDir(assetFolder()).filePath(QStringLiteral("assets/branding/logo.png")));
}

}  // namespace orvane
