/*
 * Opens a URL with the desktop's default handler, such as the web browser, and returns whether the
 * desktop accepted it.
 */
#include "plugins.h"

#include "core/platform/url_opener.h"

#include <QDesktopServices>

namespace {

class DesktopUrlOpener final : public orvane::UrlOpener {
public:
  bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

void UrlOpenerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  OrvanePluginRegistrarAddService(registrar, orvane::UrlOpener::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new DesktopUrlOpener));
}
