#pragma once

#include "core/view/view_model.h"

namespace orvane {

// The account screen: who is signed in, and the account's housekeeping.
class SettingsViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name READ name NOTIFY userChanged)
  Q_PROPERTY(QString email READ email NOTIFY userChanged)
  Q_PROPERTY(QString server READ server CONSTANT)
  // Said when the login lives in a file rather than the system's keyring; empty otherwise.
  Q_PROPERTY(QString loginStoreNote READ loginStoreNote CONSTANT)
public:
  static inline const QString loginInFileNote =
      QStringLiteral("Your login is kept in a file only you can read (no keyring service was found).");

  using ViewModel::ViewModel;

  QString name();
  QString email();
  QString server() const;
  QString loginStoreNote();

  Q_INVOKABLE void openDownloads();
  Q_INVOKABLE void logout();
  // After the dialogs closed: true when they changed something.
  Q_INVOKABLE void passwordDialogClosed(bool changed);
  Q_INVOKABLE void deleteDialogClosed(bool deleted);

Q_SIGNALS:
  void userChanged();

protected:
  void onAttached() override;
};

}  // namespace orvane
