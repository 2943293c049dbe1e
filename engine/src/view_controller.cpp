#include "view_controller.h"

#include "platform/host_loop.h"
#include "platform/termination_requests.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

// Qt keeps references to argc/argv for the application's whole life.
int applicationArgc = 1;
char applicationName[] = "orvane-music";
char* applicationArgv[] = {applicationName, nullptr};

void* lookupService(void* engine, const char* serviceName)
{
  auto* controller = static_cast<OrvaneViewController*>(engine);
  return controller->services.value(QString::fromUtf8(serviceName)).data();
}

bool startModule(OrvaneViewController& controller)
{
  // The module stays loaded until the process ends: its QML types and resources are registered
  // with Qt for good, and unloading them under a live QML engine is not supported.
  QLibrary module(controller.project.modulePath);
  if (!module.load()) {
    std::fprintf(stderr, "Could not load the application module: %s\n",
                 qPrintable(module.errorString()));
    return false;
  }
  auto entryPoint =
      reinterpret_cast<OrvaneModuleEntryPoint>(module.resolve(ORVANE_MODULE_ENTRY_POINT));
  if (!entryPoint) {
    std::fprintf(stderr, "The application module has no entry point.\n");
    return false;
  }
  for (const QByteArray& argument : controller.project.arguments)
    controller.argumentPointers.push_back(argument.constData());
  controller.argumentPointers.push_back(nullptr);

  const OrvaneModuleContext context{
      static_cast<int>(controller.project.arguments.size()),
      controller.argumentPointers.data(),
      controller.project.assetFolderUtf8.constData(),
      controller.view->engine(),
      controller.view.get(),
      &controller,
      &lookupService,
      [](void*, int exitCode) { EndHostLoop(exitCode); },
  };
  return entryPoint(&context);
}

}  // namespace

void OrvaneViewController::runNextFrameCallback()
{
  if (auto callback = std::exchange(nextFrameCallback, nullptr))
    callback(std::exchange(nextFrameUserData, nullptr));
}

void OrvaneViewController::endOnTerminationRequests()
{
  const int requests = WatchTerminationRequests();
  if (requests < 0)
    return;
  terminationRequests = std::make_unique<QSocketNotifier>(requests, QSocketNotifier::Read);
  // As "Quit" in the tray menu does: the window goes and the loop ends with 0; the host then tears
  // the engine down, and with it the module, as after every quit.
  QObject::connect(terminationRequests.get(), &QSocketNotifier::activated, view.get(), [this, requests] {
    TakeTerminationRequests(requests);
    view->hide();
    EndHostLoop(0);
  });
}

extern "C" {

OrvaneViewController* OrvaneViewControllerCreate(int width, int height, const OrvaneProject* project)
{
  auto controller = std::make_unique<OrvaneViewController>();
  controller->project = *project;
  if (!QCoreApplication::instance())
    controller->ownedApplication = std::make_unique<QApplication>(applicationArgc, applicationArgv);
  QApplication::setQuitOnLastWindowClosed(false);

  controller->view = std::make_unique<QQuickView>();
  controller->view->setResizeMode(QQuickView::SizeRootObjectToView);
  controller->view->resize(width, height);
  QObject::connect(controller->view.get(), &QQuickWindow::frameSwapped, controller->view.get(),
                   [raw = controller.get()] { raw->runNextFrameCallback(); });
  controller->endOnTerminationRequests();

  if (!startModule(*controller))
    return nullptr;
  return controller.release();
}

void OrvaneViewControllerDestroy(OrvaneViewController* controller)
{
  if (!controller)
    return;
  // The view goes first so that nothing in QML still uses a service while it is deleted; the
  // host's window it was embedded in only after it.
  controller->view.reset();
  controller->hostWindow.reset();
  controller->ownedServices.clear();
  delete controller;
}

uintptr_t OrvaneViewControllerGetNativeWindow(OrvaneViewController* controller)
{
  return static_cast<uintptr_t>(controller->view->winId());
}

bool OrvaneViewControllerEmbedInWindow(OrvaneViewController* controller, uintptr_t parent_window)
{
  // Qt's own embedding into a foreign window: it gives the view the child style and keeps its
  // idea of the view's parent, geometry and visibility true, which a bare SetParent would not.
  std::unique_ptr<QWindow> host(QWindow::fromWinId(static_cast<WId>(parent_window)));
  if (!host)
    return false;
  controller->view->setParent(host.get());
  controller->hostWindow = std::move(host);
  controller->view->show();
  return true;
}

OrvanePluginRegistrar* OrvaneViewControllerGetRegistrar(OrvaneViewController* controller,
                                                        const char* plugin_name)
{
  const QString name = QString::fromUtf8(plugin_name);
  auto& registrar = controller->registrars[name];
  if (!registrar)
    registrar = std::make_shared<OrvanePluginRegistrar>(OrvanePluginRegistrar{controller, name});
  return registrar.get();
}

void OrvaneViewControllerSetNextFrameCallback(OrvaneViewController* controller,
                                              OrvaneFrameCallback callback, void* user_data)
{
  controller->nextFrameCallback = callback;
  controller->nextFrameUserData = user_data;
}

void OrvaneViewControllerForceRedraw(OrvaneViewController* controller)
{
  // A window that is not on screen renders no frames; its first frame is the one after it is
  // shown, so the pending callback runs as soon as the loop turns.
  if (controller->view->isExposed())
    controller->view->update();
  else
    QTimer::singleShot(0, controller->view.get(), [controller] { controller->runNextFrameCallback(); });
}

bool OrvaneViewControllerHandleTopLevelWindowMessage(OrvaneViewController* controller, void* hwnd,
                                                     uint32_t message, uintptr_t wparam,
                                                     intptr_t lparam, intptr_t* result)
{
  for (const WindowMessageDelegate& delegate : controller->messageDelegates) {
    if (delegate.function(delegate.userData, hwnd, message, wparam, lparam, result))
      return true;
  }
  return false;
}

void OrvaneEngineReloadSystemFonts(OrvaneViewController* controller)
{
  // Qt reads the system font list on demand; a change reaches new text through the theme.
  QGuiApplication::setFont(QGuiApplication::font());
  controller->view->update();
}

void OrvaneEngineReopenOutputStreams(void) { ReopenOutputStreamsOnConsole(); }

void OrvaneViewControllerSetTopLevelWindow(OrvaneViewController* controller, const char* title,
                                           int x, int y, int width, int height)
{
  QQuickView& view = *controller->view;
  view.setTitle(QString::fromUtf8(title));
  // Qt places windows in device-independent pixels; the host hands physical ones.
  const qreal ratio = view.devicePixelRatio();
  view.setGeometry(qRound(x / ratio), qRound(y / ratio), qRound(width / ratio), qRound(height / ratio));
}

void OrvaneViewControllerShow(OrvaneViewController* controller) { controller->view->show(); }

int OrvaneEngineRunLoop(OrvaneViewController*)
{
  // The window controller's "destroy" ends the loop; closing the window alone does not.
  return QCoreApplication::exec();
}

int OrvaneEngineGetDpiForPoint(OrvaneViewController*, int x, int y)
{
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return 96;
  return qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
}

void OrvanePluginRegistrarAddService(OrvanePluginRegistrar* registrar, const char* service_name,
                                     void* qobject)
{
  auto* service = static_cast<QObject*>(qobject);
  registrar->controller->services.insert(QString::fromUtf8(service_name), service);
  registrar->controller->ownedServices.emplace_back(service);
}

void* OrvanePluginRegistrarGetViewWindow(OrvanePluginRegistrar* registrar)
{
  return registrar->controller->view.get();
}

void OrvanePluginRegistrarAddWindowMessageDelegate(OrvanePluginRegistrar* registrar,
                                                   OrvaneWindowMessageDelegate delegate,
                                                   void* user_data)
{
  registrar->controller->messageDelegates.push_back({delegate, user_data});
}

}  // extern "C"
