#include "plugins.h"

#include "core/platform/window_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace {

// Drives the engine's window. Close requests arrive as Qt close events where the view is the
// top-level window, and as WM_CLOSE through the engine's message delegates on Windows, where the
// host's window is the top level.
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
    if (window_)
      window_->show();
    co_return;
  }

  QCoro::Task<> restore() override
  {
    if (window_ && (window_->windowState() & Qt::WindowMinimized))
      window_->showNormal();
    co_return;
  }

  QCoro::Task<> focus() override
  {
    if (window_)
      window_->requestActivate();
    co_return;
  }

  QCoro::Task<> minimise() override
  {
    if (window_)
      window_->showMinimized();
    co_return;
  }

  bool isMinimised() const override { return window_ && (window_->windowState() & Qt::WindowMinimized); }

  QCoro::Task<> destroy() override
  {
    preventClose_ = false;
#if defined(_WIN32)
    if (window_)
      DestroyWindow(GetAncestor(reinterpret_cast<HWND>(window_->winId()), GA_ROOT));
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
    if (message == WM_CLOSE && controller->preventClose_) {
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
    if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
      event->ignore();
      Q_EMIT closeRequested();
      return true;
    }
    return orvane::WindowController::eventFilter(watched, event);
  }

private:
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
