#pragma once

#include "account_dialog_models.h"

#include "core/view/view_model.h"

#include <QVariantList>

namespace orvane {

// The account screen's "Passwords for other apps": each as plain texts by its id (name, when it
// was made, when last used), and deleting one by its id.
class AppPasswordsViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // [{id, name, created, lastUsed}], texts to show as they are.
  Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
  Q_PROPERTY(QString error READ error NOTIFY itemsChanged)
public:
  using ViewModel::ViewModel;

  QVariantList items() const { return items_; }
  bool loading() const { return loading_; }
  QString error() const { return error_; }

  Q_INVOKABLE void refresh();
  // After the user confirmed; the list follows once the server has deleted it.
  Q_INVOKABLE void remove(const QString& id);

  // "17 Dec 2026" in local time; empty for an empty or unreadable time.
  static QString dayOf(const QString& isoTime);

Q_SIGNALS:
  void itemsChanged();

protected:
  void onAttached() override;

private:
  QCoro::Task<> load();
  QCoro::Task<> deleteEntry(QString id);

  QVariantList items_;
  bool loading_ = false;
  QString error_;
};

// The dialog that makes one: asks a name, then shows the password once with the address other
// apps are given.
class NewAppPasswordDialogModel : public AccountDialogModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString password READ password NOTIFY passwordChanged)
  Q_PROPERTY(QString serverAddress READ serverAddress CONSTANT)
public:
  using AccountDialogModel::AccountDialogModel;
  QString password() const { return password_; }
  // Where other apps reach this server's API.
  QString serverAddress() const;

  Q_INVOKABLE void submit(const QString& name);
  Q_INVOKABLE void copyPassword();
  // The dialog closed: the password was for this once, so the model lets go of it, and the
  // clipboard too while it still holds it (not something the user copied since).
  Q_INVOKABLE void forget();
  void reset() override;

Q_SIGNALS:
  void passwordChanged();

private:
  QString password_;
};

}  // namespace orvane
