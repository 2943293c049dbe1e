#pragma once

#include "core/state/state.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <memory>

namespace orvane {

// Base of the screens' view-models. QML creates them and they find the root container through
// their QML engine; tests make them with a container. Every text a screen shows comes from here.
class ViewModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
public:
  explicit ViewModel(QObject* parent = nullptr) : QObject(parent) {}
  ~ViewModel() override;

  // Connects to the container; watches and listens start here (onAttached).
  void attach(state::Container& container);
  static void setContainerFor(QQmlEngine& engine, state::Container& container);

  void classBegin() override;
  void componentComplete() override {}

Q_SIGNALS:
  // A transient message for the bottom of the window; the screen shows it while it is shown.
  void snackbar(const QString& text);

protected:
  virtual void onAttached() {}
  state::Consumer& cells();

private:
  std::unique_ptr<state::Consumer> consumer_;
};

}  // namespace orvane
