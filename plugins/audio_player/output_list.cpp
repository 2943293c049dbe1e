#include "output_list.h"

#include "mpv_node.h"

namespace orvane {

namespace {

QString text(const mpv_node* node)
{
  return node && node->format == MPV_FORMAT_STRING && node->u.string ? QString::fromUtf8(node->u.string).trimmed()
                                                                       : QString();
}

// "pulse" of "pulse/alsa_output.usb-…"; a driver with a single device may list it bare.
QString driverOf(const QString& name) { return name.section(QLatin1Char('/'), 0, 0); }

}  // namespace

QList<AudioOutput> offeredOutputs(const mpv_node& list)
{
  QList<AudioOutput> offered;
  if (list.format != MPV_FORMAT_NODE_ARRAY || !list.u.list)
    return offered;
  QString driver;
  for (int i = 0; i < list.u.list->num; ++i) {
    const mpv_node& entry = list.u.list->values[i];
    const QString name = text(nodeValue(entry, "name"));
    if (name.isEmpty() || name == QStringLiteral("auto"))
      continue;
    if (driver.isEmpty())
      driver = driverOf(name);
    if (driverOf(name) != driver)
      continue;
    const QString description = text(nodeValue(entry, "description"));
    offered.append({name, description.isEmpty() ? name : description});
  }
  return offered;
}

}  // namespace orvane
