#pragma once

#include "core/view/view_model.h"

namespace orvane {

// The shell starts the play queue and the remote receiver with the main screens, so songs move
// on by themselves and other devices can play here from then on.
class ShellViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
public:
  using ViewModel::ViewModel;

protected:
  void onAttached() override;
};

}  // namespace orvane
