#include "plugins.h"

#include "core/platform/permissions.h"

namespace {

// A desktop program holds every permission the application asks about.
class DesktopPermissions final : public orvane::Permissions {
public:
  bool isGranted(const QString&) const override { return true; }
};

}  // namespace

void PermissionsPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  OrvanePluginRegistrarAddService(registrar, orvane::Permissions::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new DesktopPermissions));
}
