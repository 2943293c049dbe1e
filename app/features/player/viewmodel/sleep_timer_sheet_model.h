#pragma once

#include "core/view/view_model.h"

namespace orvane {

// The sleep timer sheet: what the timer does now, and the choices that set or end it.
class SleepTimerSheetModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isOn READ isOn NOTIFY timerChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY timerChanged)
public:
  using ViewModel::ViewModel;

  bool isOn();
  QString statusText();

  Q_INVOKABLE void start(int minutes);
  Q_INVOKABLE void startAfterSong();
  Q_INVOKABLE void turnOff();

Q_SIGNALS:
  void timerChanged();

protected:
  void onAttached() override;
};

}  // namespace orvane
