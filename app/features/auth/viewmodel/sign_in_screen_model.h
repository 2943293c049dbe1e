#pragma once

#include "core/view/view_model.h"

namespace orvane {

// What the login and sign-up screens share: the progress of the attempt (authViewModelProvider)
// replaces the form, and a failed attempt shows its message.
class SignInScreenModel : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
  using ViewModel::ViewModel;
  bool loading();

  // Goes to another sign-in screen ("/login", "/signup").
  Q_INVOKABLE void goTo(const QString& path);

Q_SIGNALS:
  void loadingChanged();

protected:
  void onAttached() override;
};

}  // namespace orvane
