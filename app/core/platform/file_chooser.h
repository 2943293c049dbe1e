#pragma once

#include "platform_export.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvane {

enum class FileKind { Audio, Image, Text };

class ORVANE_PLATFORM_EXPORT FileChooser : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~FileChooser() override;

  // The chosen file's path, or none when the user cancelled. May throw on chooser failures.
  virtual QCoro::Task<std::optional<QString>> chooseFile(FileKind kind) = 0;
};

}  // namespace orvane
