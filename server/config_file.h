#pragma once

#include <QString>
#include <QStringList>

namespace orvane::server {

// The settings file of an installed server (--config): "name = value" per line, names as the
// long options without their dashes ("port = 8765", "public-url = https://…"); blank lines and
// lines starting with "#" are skipped. Returns them as command-line arguments, to be given before
// the real ones so that those win. Throws std::runtime_error naming the file and line.
QStringList argumentsFromConfig(const QString& path);

}  // namespace orvane::server
