#pragma once

#include "orvane/engine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QApplication;
class QObject;
class QQuickView;
class QSocketNotifier;
class QWindow;

// Project settings as the host described them, with folders resolved to absolute paths.
struct OrvaneProject {
  QString dataFolder;
  QString assetFolder;
  QString modulePath;
  QList<QByteArray> arguments;
  QByteArray assetFolderUtf8;
  QByteArray modulePathUtf8;
};

struct OrvanePluginRegistrar {
  OrvaneViewController* controller = nullptr;
  QString pluginName;
};

struct WindowMessageDelegate {
  OrvaneWindowMessageDelegate function;
  void* userData;
};

// Owns everything the engine made: the Qt application (when it made it), the QML view, the
// services the plug-ins registered and the loaded module's arguments.
struct OrvaneViewController {
  OrvaneProject project;
  std::unique_ptr<QApplication> ownedApplication;
  // The host's window as Qt sees it, where the view is embedded; it goes after the view.
  std::unique_ptr<QWindow> hostWindow;
  std::unique_ptr<QQuickView> view;
  QHash<QString, QPointer<QObject>> services;
  std::vector<std::unique_ptr<QObject>> ownedServices;
  QHash<QString, std::shared_ptr<OrvanePluginRegistrar>> registrars;
  std::vector<WindowMessageDelegate> messageDelegates;
  OrvaneFrameCallback nextFrameCallback = nullptr;
  void* nextFrameUserData = nullptr;
  std::vector<const char*> argumentPointers;
  // The system's requests to end (see platform/termination_requests.h), where there are any.
  std::unique_ptr<QSocketNotifier> terminationRequests;

  void runNextFrameCallback();
  void endOnTerminationRequests();
};
