#pragma once

#include "sign_in_screen_model.h"

#include <QPointer>

namespace orvane {

// The login screen: email and password, then the authenticator code when the account needs it.
class LoginViewModel : public SignInScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool secondStep READ secondStep NOTIFY secondStepChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
  Q_PROPERTY(QString codeError READ codeError NOTIFY errorsChanged)
public:
  using SignInScreenModel::SignInScreenModel;

  bool secondStep() const { return mfaToken_.has_value(); }
  QString emailError() const { return emailError_; }
  QString passwordError() const { return passwordError_; }
  QString codeError() const { return codeError_; }

  // "Sign In": a server address and both fields; the texts are sent as typed.
  Q_INVOKABLE void signIn(const QString& server, const QString& email, const QString& password);
  // "Verify" on the second step.
  Q_INVOKABLE void verify(const QString& code);
  // "Use a different account": back to the first step; the screen empties Code and Password.
  Q_INVOKABLE void useDifferentAccount();
  // "Forgot password?": opens the reset screen with the trimmed email, for the server typed here
  // once it proved to be one: the code must come from where the account is.
  Q_INVOKABLE void forgotPassword(const QString& server, const QString& email);

Q_SIGNALS:
  void secondStepChanged();
  void errorsChanged();
  void clearSecrets();

private:
  QCoro::Task<> signInAsync(QString server, QString email, QString password);
  QCoro::Task<> forgotPasswordAsync(QString server, QString email);
  void setErrors(QString email, QString password, QString code);

  std::optional<QString> mfaToken_;
  QString emailError_;
  QString passwordError_;
  QString codeError_;
};

}  // namespace orvane
