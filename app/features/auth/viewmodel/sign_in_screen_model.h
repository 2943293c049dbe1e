#pragma once

#include "core/view/view_model.h"

#include <optional>

namespace orvane {

// What the login and sign-up screens share: the server's address, the progress of the attempt
// (authViewModelProvider) replacing the form, and a failed attempt's message.
class SignInScreenModel : public ViewModel {
  Q_OBJECT
  // The address the Server field starts with: the one typed on another account screen, else the
  // one of the last sign-in, else the default.
  Q_PROPERTY(QString server READ server CONSTANT)
  Q_PROPERTY(QString serverError READ serverError NOTIFY serverErrorChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
  static inline const QString badAddress = QStringLiteral("Check the address");
  static inline const QString unencryptedNote = QStringLiteral("The connection to this server is not encrypted.");

  using ViewModel::ViewModel;
  QString server();
  QString serverError() const { return serverError_; }
  bool loading();

  // The note under the Server field for what is typed there: plain http to another computer.
  Q_INVOKABLE QString serverNote(const QString& typed) const;
  // Keeps what is typed in the Server field for the other account screens.
  Q_INVOKABLE void keepServer(const QString& typed);
  // Goes to another sign-in screen ("/login", "/signup").
  Q_INVOKABLE void goTo(const QString& path);

Q_SIGNALS:
  void loadingChanged();
  void serverErrorChanged();

protected:
  void onAttached() override;
  // The typed address made into a server address, or none with the field's error set.
  std::optional<QString> checkServer(const QString& typed);

private:
  QString serverError_;
};

}  // namespace orvane
