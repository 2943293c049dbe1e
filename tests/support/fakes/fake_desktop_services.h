#pragma once

#include "core/platform/clipboard.h"
#include "core/platform/file_chooser.h"
#include "core/platform/host_name.h"
#include "core/platform/url_opener.h"

#include <QList>
#include <QUrl>

namespace orvane::testing {

class FakeUrlOpener final : public UrlOpener {
public:
  QList<QUrl> opened;
  bool accept = true;
  bool open(const QUrl& url) override
  {
    opened << url;
    // The address is recorded even when accept is false, so a test can check that a refused open
    // was still tried.
    return accept;
  }
};

class FakeClipboard final : public Clipboard {
public:
  QString text;
  void setText(const QString& value) override { text = value; }
};

class FakeHostName final : public HostName {
public:
  QString value = QStringLiteral("test-desktop");
  QString name() const override { return value; }
};

// Answers the next choice with chosen; an empty answer is a cancelled chooser.
class FakeFileChooser final : public FileChooser {
public:
  std::optional<QString> chosen;
  QCoro::Task<std::optional<QString>> chooseFile(FileKind) override { co_return chosen; }
};

}  // namespace orvane::testing
