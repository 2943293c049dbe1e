/*
 * Declares the desktop implementations of four platform interfaces. Each is final and inherits its
 * base's constructors.
 */
#pragma once

#include "core/platform/clipboard.h"
#include "core/platform/file_chooser.h"
#include "core/platform/host_name.h"
#include "core/platform/standard_folders.h"

namespace orvane {

class QtStandardFolders final : public StandardFolders {
  Q_OBJECT
public:
  using StandardFolders::StandardFolders;
  QString applicationSupport() const override;
  QString runtime() const override;
};

// Shows a dialog that does not block, resumes when it closes, and gives no path on cancel.
class DialogFileChooser final : public FileChooser {
  Q_OBJECT
public:
  using FileChooser::FileChooser;
  QCoro::Task<std::optional<QString>> chooseFile(FileKind kind) override;
};

class SystemClipboard final : public Clipboard {
  Q_OBJECT
public:
  using Clipboard::Clipboard;
  void setText(const QString& text) override;
};

class SystemHostName final : public HostName {
  Q_OBJECT
public:
  using HostName::HostName;
  QString name() const override;
};

}  // namespace orvane
