#pragma once

#include "core/view/view_model.h"

#include <QPointer>

namespace orvane {

// What both account dialogs share: busy while the request runs (both actions disabled), the
// error of the last attempt, and finished(true) on success.
class AccountDialogModel : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
  using ViewModel::ViewModel;
  bool busy() const { return busy_; }
  QString error() const { return error_; }
  // Every opening of a dialog starts fresh: nothing busy, no messages from the last time.
  Q_INVOKABLE virtual void reset();

Q_SIGNALS:
  void busyChanged();
  void errorChanged();
  void finished(bool changed);

protected:
  void setError(const QString& error);
  // Runs the account action; closes with true on success, shows its message otherwise.
  QCoro::Task<> run(std::function<QCoro::Task<std::optional<QString>>()> action);

private:
  void setBusy(bool busy);

  bool busy_ = false;
  QString error_;
};

class ChangePasswordDialogModel : public AccountDialogModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString currentError READ currentError NOTIFY fieldErrorsChanged)
  Q_PROPERTY(QString newError READ newError NOTIFY fieldErrorsChanged)
  Q_PROPERTY(QString repeatError READ repeatError NOTIFY fieldErrorsChanged)
public:
  using AccountDialogModel::AccountDialogModel;
  QString currentError() const { return currentError_; }
  QString newError() const { return newError_; }
  QString repeatError() const { return repeatError_; }

  Q_INVOKABLE void submit(const QString& current, const QString& next, const QString& repeat);
  void reset() override;

Q_SIGNALS:
  void fieldErrorsChanged();

private:
  QString currentError_;
  QString newError_;
  QString repeatError_;
};

class DeleteAccountDialogModel : public AccountDialogModel {
  Q_OBJECT
  QML_ELEMENT
public:
  using AccountDialogModel::AccountDialogModel;
  Q_INVOKABLE void submit(const QString& password);
};

}  // namespace orvane
