#pragma once

#include "core/view/view_model.h"

class QQuickItem;

namespace orvane {

// What the player's keys do when no text field has the keyboard: play and pause, next and
// previous, seek by a few seconds, louder and softer. They act as the on-screen controls do.
class PlayerKeysViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
public:
  static constexpr Milliseconds seekStep{5000};
  static constexpr double volumeStep = 0.1;

  using ViewModel::ViewModel;

  // Whether keys pressed now are the app's: not while a text field or a popup (a sheet, a menu,
  // a dialog) has the keyboard; those use keys of their own.
  Q_INVOKABLE static bool keysAreFree(QQuickItem* focusItem);

  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void next();
  Q_INVOKABLE void previous();
  // direction: +1 forward, -1 back.
  Q_INVOKABLE void seekStepBy(int direction);
  Q_INVOKABLE void volumeStepBy(int direction);
};

}  // namespace orvane
