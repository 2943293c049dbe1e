/*
 * Implements the desktop platform services on Qt: standard folders from QStandardPaths, a file
 * choice through a QFileDialog, text to the application's clipboard and the machine's host name.
 * chooseFile is the only coroutine; the other methods return at once.
 */
#include "desktop_services.h"

#include "core/utils/delete_later.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace orvane {

QString QtStandardFolders::applicationSupport() const
{
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // An empty result means Qt found no writable location, so callers get an exception instead of an
  // empty path.
  if (folder.isEmpty())
    throw std::runtime_error("No application data folder on this system");
  return folder;
}

// This may return empty: unlike applicationSupport, there is no check here.
QString QtStandardFolders::runtime() const { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

QCoro::Task<std::optional<QString>> DialogFileChooser::chooseFile(FileKind kind)
{
  // Not deleted on close: the awaited signal resumes this coroutine through a queued call, which a
  // dialog gone by then would never deliver, leaving the choice unanswered.
  std::unique_ptr<QFileDialog, DeleteLater> dialog(new QFileDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  switch (kind) {
  case FileKind::Audio: dialog->setNameFilter(QStringLiteral("Audio (*.mp3 *.m4a *.aac *.flac *.ogg *.opus *.wav)")); break;
  case FileKind::Image: dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")); break;
  case FileKind::Text: dialog->setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All files (*)")}); break;
  }
  dialog->open();
  // It waits on finished rather than accepted, so a cancel also resumes the coroutine.
  const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
  const QStringList files = dialog->selectedFiles();
  // A cancel, or an accept with nothing selected, gives no file.
  if (result != QDialog::Accepted || files.isEmpty())
    co_return std::nullopt;
  co_return files.first();
}

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString SystemHostName::name() const { return QSysInfo::machineHostName(); }

}  // namespace orvane
