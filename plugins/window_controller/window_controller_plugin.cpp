#include "plugins.h"

#include "core/platform/window_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>

#if defined(_WIN32)
#  include "top_level_window.h"

#  include <windows.h>
#endif

namespace {

// Drives the window the user sees. Where the view is the top-level window (Linux) that is the
// view; on Windows it is the host's window around the view. Close requests arrive as Qt close
// events on Linux and as WM_CLOSE through the engine's message delegates on Windows.
// The application prevents closing so that closing hides to the tray; while the desktop has no
// tray (none yet, or its panel gone) that would leave no way to quit, so the window closes then.
class ViewWindowController final : public orvane::WindowController {
public:
  explicit ViewWindowController(QWindow* window) : window_(window)
  {
    if (window_)
      window_->installEventFilter(this);
  }

  QCoro::Task<> initialise() override { co_return; }

  QCoro::Task<> setPreventClose(bool prevent) override
  {
    preventClose_ = prevent;
    co_return;
  }

  QCoro::Task<> show() override
  {
#if defined(_WIN32)
    top_level_window::Show(nativeView());
#else
    if (window_)
      window_->show();
#endif
    co_return;
  }

  QCoro::Task<> restore() override
  {
#if defined(_WIN32)
    top_level_window::Restore(nativeView());
#else
    if (window_ && (window_->windowState() & Qt::WindowMinimized))
      window_->showNormal();
#endif
    co_return;
  }

  QCoro::Task<> focus() override
  {
#if defined(_WIN32)
    top_level_window::Focus(nativeView());
#else
    if (window_)
      window_->requestActivate();
#endif
    co_return;
  }

  QCoro::Task<> minimise() override
  {
#if defined(_WIN32)
    top_level_window::Minimise(nativeView());
#else
    if (window_)
      window_->showMinimized();
#endif
    co_return;
  }

  bool isMinimised() const override
  {
#if defined(_WIN32)
    return top_level_window::IsMinimised(nativeView());
#else
    return window_ && (window_->windowState() & Qt::WindowMinimized);
#endif
  }

  QCoro::Task<> destroy() override
  {
    preventClose_ = false;
#if defined(_WIN32)
    // The host destroys its window, and the engine with it, after this click has returned; the
    // destroyed window ends the host's loop with exit code 0.
    top_level_window::CloseLater(nativeView());
#else
    if (window_)
      window_->hide();
    QCoreApplication::exit(0);
#endif
    co_return;
  }

  // Called by the engine with every top-level window message (Windows).
  static bool onWindowMessage(void* self, void*, uint32_t message, uintptr_t, intptr_t, intptr_t* result)
  {
#if defined(_WIN32)
    auto* controller = static_cast<ViewWindowController*>(self);
    if (message == WM_CLOSE && controller->closeIsPrevented()) {
      Q_EMIT controller->closeRequested();
      *result = 0;
      return true;
    }
#else
    Q_UNUSED(self);
    Q_UNUSED(message);
    Q_UNUSED(result);
#endif
    return false;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == window_ && event->type() == QEvent::Close && closeIsPrevented()) {
      event->ignore();
      Q_EMIT closeRequested();
      return true;
    }
    return orvane::WindowController::eventFilter(watched, event);
  }

private:
  bool closeIsPrevented() const { return preventClose_ && QSystemTrayIcon::isSystemTrayAvailable(); }

#if defined(_WIN32)
  void* nativeView() const { return window_ ? reinterpret_cast<void*>(window_->winId()) : nullptr; }
#endif

  QPointer<QWindow> window_;
  bool preventClose_ = false;
};

}  // namespace

void WindowControllerPluginRegisterWithRegistrar(OrvanePluginRegistrar* registrar)
{
  auto* controller = new ViewWindowController(static_cast<QWindow*>(OrvanePluginRegistrarGetViewWindow(registrar)));
  OrvanePluginRegistrarAddWindowMessageDelegate(registrar, &ViewWindowController::onWindowMessage, controller);
  OrvanePluginRegistrarAddService(registrar, orvane::WindowController::serviceName.toUtf8().constData(),
                                  static_cast<QObject*>(controller));
}
