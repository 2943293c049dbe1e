/*
 * Sign-up screen model that adds name, email and password errors to the server handling it shares
 * with login. signUp sets all three at once and then emits errorsChanged.
 */
#pragma once

#include "sign_in_screen_model.h"

namespace orvane {

// The sign-up screen; a successful sign-up signs the user in.
class SignupViewModel : public SignInScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
public:
  using SignInScreenModel::SignInScreenModel;

  QString nameError() const { return nameError_; }
  QString emailError() const { return emailError_; }
  QString passwordError() const { return passwordError_; }

  Q_INVOKABLE void signUp(const QString& server, const QString& name, const QString& email, const QString& password);

Q_SIGNALS:
  // One signal for all three error properties, emitted once per signUp after every error has been
  // set.
  void errorsChanged();

private:
  QString nameError_;
  QString emailError_;
  QString passwordError_;
};

}  // namespace orvane
