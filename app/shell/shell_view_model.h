#pragma once

#include "core/view/view_model.h"

namespace orvane {

// The shell starts the play queue and the remote receiver with the main screens, so songs move
// on by themselves and other devices can play here from then on. It also says the playback
// failures that come later, whatever screen is on top: they belong to no screen.
class ShellViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
public:
  using ViewModel::ViewModel;

protected:
  void onAttached() override;
};

}  // namespace orvane
