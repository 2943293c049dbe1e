/*
 * Backs the app-password list and the dialog that creates one. The list loads on attach and again
 * after each successful delete, turning every AppPasswordEntry into display texts; a failed load
 * keeps the old items and sets the error. The dialog takes a name, creates the password through
 * AppPasswords and holds the returned secret until forget or reset.
 */
#include "app_passwords_view_model.h"

#include "app_passwords.h"

#include "core/constants/server_constats.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

namespace orvane {

void AppPasswordsViewModel::onAttached() { refresh(); }

QString AppPasswordsViewModel::dayOf(const QString& isoTime)
{
  // An empty or malformed string parses to an invalid time and so gives empty text.
  const QDateTime time = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("d MMM yyyy")) : QString();
}

void AppPasswordsViewModel::refresh() { load(); }

QCoro::Task<> AppPasswordsViewModel::load()
{
  QPointer<AppPasswordsViewModel> self(this);
  auto passwords = cells().read(appPasswordsProvider);
  // loading, items and error share itemsChanged, so this one emit tells the view that loading
  // started.
  loading_ = true;
  Q_EMIT itemsChanged();
  const Outcome<QList<AppPasswordEntry>> listed = co_await passwords->list();
  if (!self)
    co_return;
  loading_ = false;
  // On failure the previous items stay as they were; only loading and the error change.
  if (const auto failure = listed.failure()) {
    error_ = failure->message;
  } else {
    error_.clear();
    items_.clear();
    for (const AppPasswordEntry& entry : listed.value()) {
      // An empty or unreadable lastUsedAt gives an empty day here, shown as "never used".
      const QString lastUsed = dayOf(entry.lastUsedAt);
      items_.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("created"), QStringLiteral("Made %1").arg(dayOf(entry.createdAt))},
                                {QStringLiteral("lastUsed"), lastUsed.isEmpty() ? QStringLiteral("never used")
                                                                                : QStringLiteral("last used %1").arg(lastUsed)}});
    }
  }
  Q_EMIT itemsChanged();
}

void AppPasswordsViewModel::remove(const QString& id) { deleteEntry(id); }

QCoro::Task<> AppPasswordsViewModel::deleteEntry(QString id)
{
  QPointer<AppPasswordsViewModel> self(this);
  auto passwords = cells().read(appPasswordsProvider);
  const Outcome<void> removed = co_await passwords->remove(id);
  if (!self)
    co_return;
  if (const auto failure = removed.failure()) {
    // A failed delete leaves the list untouched and only shows the server's message.
    Q_EMIT snackbar(failure->message);
    co_return;
  }
  Q_EMIT snackbar(QStringLiteral("Password deleted: apps that used it are signed out"));
  // The list is reloaded from the server instead of edited locally, so it shows what the server
  // actually kept.
  co_await load();
}

// The apps add "/rest/" themselves: given it, they would ask for "/rest/rest/".
QString NewAppPasswordDialogModel::serverAddress() const { return ServerConstats::productionUrl(); }

void NewAppPasswordDialogModel::submit(const QString& name)
{
  // Once a password has been created and is shown, further submits do nothing until forget or
  // reset clears it.
  if (busy() || !password_.isEmpty())
    return;
  // simplified trims and collapses inner whitespace: "  my   phone " becomes "my phone"; only
  // whitespace becomes empty.
  const QString trimmed = name.simplified();
  if (trimmed.isEmpty()) {
    setError(QStringLiteral("Give the password a name, such as the app or device it is for"));
    return;
  }
  auto passwords = cells().read(appPasswordsProvider);
  // If the dialog is gone when the reply arrives, the secret is stored nowhere; run then also
  // returns without touching it.
  QPointer<NewAppPasswordDialogModel> self(this);
  run([passwords, trimmed, self]() -> QCoro::Task<std::optional<QString>> {
    const Outcome<CreatedAppPassword> created = co_await passwords->create(trimmed);
    if (const auto failure = created.failure())
      co_return failure->message;
    if (self) {
      self->password_ = created.value().password;
      Q_EMIT self->passwordChanged();
    }
    co_return std::nullopt;
  });
}

void NewAppPasswordDialogModel::copyPassword()
{
  if (!password_.isEmpty())
    QGuiApplication::clipboard()->setText(password_);
}

void NewAppPasswordDialogModel::forget()
{
  if (password_.isEmpty())
    return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->text() == password_)
    clipboard->clear();
  password_.clear();
  Q_EMIT passwordChanged();
}

void NewAppPasswordDialogModel::reset()
{
  AccountDialogModel::reset();
  // Unlike forget, reset leaves the clipboard as it is.
  password_.clear();
  Q_EMIT passwordChanged();
}

}  // namespace orvane
