/*
 * Reports the screen under the engine's view window: its dots per inch in device pixels and the
 * area free of panels. The window is watched weakly, so the answers fall back to the primary
 * screen once the window is gone.
 */
#include "plugins.h"

#include "core/platform/screen_metrics.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

class WindowScreenMetrics final : public orvane::ScreenMetrics {
public:
  explicit WindowScreenMetrics(QWindow* window) : window_(window) {}

  int dotsPerInch() const override
  {
    const QScreen* screen = currentScreen();
    // Logical DPI times the pixel ratio gives device dots, so 96 at a ratio of 1.5 reports 144.
    // With no screen at all it answers 96.
    return screen ? qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()) : 96;
  }

  QRect availableGeometry() const override
  {
    const QScreen* screen = currentScreen();
    return screen ? screen->availableGeometry() : QRect();
  }

private:
  QScreen* currentScreen() const
  {
    // QPointer turns null when the window is destroyed, and a window may not have a screen yet. In
    // both cases the primary screen answers instead.
    return window_ && window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  }

  QPointer<QWindow> window_;
};

}  // namespace

void ScreenMetricsPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  auto* window = static_cast<QWindow*>(OrvanePluginRegistrarGetViewWindow(registrar));
  OrvanePluginRegistrarAddService(registrar, orvane::ScreenMetrics::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(new WindowScreenMetrics(window)));
}
