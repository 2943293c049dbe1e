#pragma once

#include "core/view/view_model.h"

#include <QPointer>

namespace orvane {

// The password reset screen: ask for a code by email, then set a new password with it.
class ForgotPasswordViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool codeStep READ codeStep NOTIFY stepChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString explanation READ explanation NOTIFY stepChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
  Q_PROPERTY(QString codeError READ codeError NOTIFY errorsChanged)
  Q_PROPERTY(QString newPasswordError READ newPasswordError NOTIFY errorsChanged)
public:
  using ViewModel::ViewModel;

  bool codeStep() const { return codeStep_; }
  bool busy() const { return busy_; }
  QString explanation() const;
  QString emailError() const { return emailError_; }
  QString codeError() const { return codeError_; }
  QString newPasswordError() const { return newPasswordError_; }

  // The route's extra: the email typed on the login screen, when it is text.
  Q_INVOKABLE static QString initialEmail(const QVariant& extra);

  Q_INVOKABLE void sendCode(const QString& email);
  Q_INVOKABLE void alreadyHaveCode(const QString& email);
  Q_INVOKABLE void resetPassword(const QString& email, const QString& code, const QString& newPassword);
  Q_INVOKABLE void sendNewCode();

Q_SIGNALS:
  void stepChanged();
  void busyChanged();
  void errorsChanged();

private:
  QCoro::Task<> sendCodeAsync(QString email);
  QCoro::Task<> resetAsync(QString email, QString code, QString newPassword);
  // Runs an account action while busy; false (after showing its message) when it failed or the
  // screen went away meanwhile.
  QCoro::Task<bool> whileBusy(std::function<QCoro::Task<std::optional<QString>>()> action);
  void setBusy(bool busy);
  void setCodeStep(bool codeStep);

  bool codeStep_ = false;
  bool busy_ = false;
  QString emailError_;
  QString codeError_;
  QString newPasswordError_;
};

}  // namespace orvane
