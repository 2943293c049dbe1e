#pragma once

#include "core/view/view_model.h"

namespace orvane {

// The shell keeps the play queue alive while the main screens show, so songs move on by
// themselves from then on. (The remote receiver joins it the same way.)
class ShellViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
public:
  using ViewModel::ViewModel;

protected:
  void onAttached() override;
};

}  // namespace orvane
