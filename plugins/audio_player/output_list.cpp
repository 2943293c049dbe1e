#include "output_list.h"

#include "mpv_node.h"

#include <QStringDecoder>

#include <optional>

namespace orvane {

namespace {

// A string of the list as it is; none when it is no string or not UTF-8, which libmpv does not
// promise. A name is handed back to libmpv to choose the device, so it must come back byte for
// byte.
std::optional<QString> textOf(const mpv_node* node)
{
  if (!node || node->format != MPV_FORMAT_STRING || !node->u.string)
    return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(QByteArrayView(node->u.string));
  if (decoder.hasError())
    return std::nullopt;
  return text;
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
    const QString name = textOf(nodeValue(entry, "name")).value_or(QString());
    if (name.trimmed().isEmpty() || name == QStringLiteral("auto"))
      continue;
    if (driver.isEmpty())
      driver = driverOf(name);
    if (driverOf(name) != driver)
      continue;
    const QString description = textOf(nodeValue(entry, "description")).value_or(QString()).trimmed();
    offered.append({name, description.isEmpty() ? name : description});
  }
  return offered;
}

}  // namespace orvane
