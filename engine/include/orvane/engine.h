/* The embedding interface of the Orvane UI engine.
 *
 * A host program needs nothing but this header: it describes the project (data folder, asset
 * folder, application module, entry-point arguments), asks for a view controller, places the
 * controller's native window in its own window and registers the native plug-ins through the
 * registrars the controller hands out. The engine owns the Qt application, the QML engine and the
 * loaded application module; destroying the controller shuts all of them down.
 */
#ifndef ORVANE_ENGINE_H
#define ORVANE_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(ORVANE_ENGINE_BUILDING)
#    define ORVANE_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define ORVANE_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define ORVANE_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvaneProject OrvaneProject;
typedef struct OrvaneViewController OrvaneViewController;
typedef struct OrvanePluginRegistrar OrvanePluginRegistrar;

/* Project settings. Relative folders are resolved against the program's own folder. */
ORVANE_ENGINE_EXPORT OrvaneProject* OrvaneProjectCreate(const char* data_folder);
ORVANE_ENGINE_EXPORT void OrvaneProjectSetEntryPointArguments(OrvaneProject* project, int argc,
                                                              const char* const* argv);
/* The asset folder and module default to "orvane_assets" and "app.so" inside the data folder. */
ORVANE_ENGINE_EXPORT const char* OrvaneProjectAssetFolder(const OrvaneProject* project);
ORVANE_ENGINE_EXPORT const char* OrvaneProjectModulePath(const OrvaneProject* project);
ORVANE_ENGINE_EXPORT void OrvaneProjectDestroy(OrvaneProject* project);

/* Creates the engine and its view (width and height in physical pixels). Returns null, after
 * writing the reason to the diagnostic log, when the application module is missing, cannot be
 * loaded or its entry point fails. The project is copied; the caller keeps ownership. */
ORVANE_ENGINE_EXPORT OrvaneViewController* OrvaneViewControllerCreate(int width, int height,
                                                                       const OrvaneProject* project);
ORVANE_ENGINE_EXPORT void OrvaneViewControllerDestroy(OrvaneViewController* controller);

/* The view's native window handle (HWND on Windows, the X11/Wayland window id elsewhere). */
ORVANE_ENGINE_EXPORT uintptr_t OrvaneViewControllerGetNativeWindow(OrvaneViewController* controller);

/* Makes the view a visible child of the host's native window (an HWND on Windows): child style,
 * no frame or caption, clipped to the parent. The host then keeps it sized to its client area
 * by moving the view's native window; the engine follows. Returns false when the handle is not
 * a window. The host's window must outlive the controller. */
ORVANE_ENGINE_EXPORT bool OrvaneViewControllerEmbedInWindow(OrvaneViewController* controller,
                                                            uintptr_t parent_window);

/* A registrar for the plug-in of the given name; owned by the controller. */
ORVANE_ENGINE_EXPORT OrvanePluginRegistrar* OrvaneViewControllerGetRegistrar(
    OrvaneViewController* controller, const char* plugin_name);

typedef void (*OrvaneFrameCallback)(void* user_data);
/* Runs once, on the UI thread, after the next frame has been rendered. */
ORVANE_ENGINE_EXPORT void OrvaneViewControllerSetNextFrameCallback(OrvaneViewController* controller,
                                                                   OrvaneFrameCallback callback,
                                                                   void* user_data);
ORVANE_ENGINE_EXPORT void OrvaneViewControllerForceRedraw(OrvaneViewController* controller);

/* Offers a top-level window message to the engine first (Windows). Returns true and sets
 * *result when the engine handled it. */
ORVANE_ENGINE_EXPORT bool OrvaneViewControllerHandleTopLevelWindowMessage(
    OrvaneViewController* controller, void* hwnd, uint32_t message, uintptr_t wparam,
    intptr_t lparam, intptr_t* result);

ORVANE_ENGINE_EXPORT void OrvaneEngineReloadSystemFonts(OrvaneViewController* controller);

/* After the host made a new console (Windows), points the engine's standard output and error, and
 * the log of everything running inside it, at that console. Call before creating a controller. */
ORVANE_ENGINE_EXPORT void OrvaneEngineReopenOutputStreams(void);

/* Hosts without a native window system of their own (the Linux host) let the engine's view be
 * the top-level window: title and geometry in physical pixels, then show and run the loop. */
ORVANE_ENGINE_EXPORT void OrvaneViewControllerSetTopLevelWindow(OrvaneViewController* controller,
                                                                const char* title, int x, int y,
                                                                int width, int height);
ORVANE_ENGINE_EXPORT void OrvaneViewControllerShow(OrvaneViewController* controller);
/* Runs the UI event loop until the window is destroyed; returns the loop's exit code. */
ORVANE_ENGINE_EXPORT int OrvaneEngineRunLoop(OrvaneViewController* controller);

/* Dots per inch of the screen that contains the point (logical coordinates of the primary
 * screen), or of the nearest one. Available once a controller exists. */
ORVANE_ENGINE_EXPORT int OrvaneEngineGetDpiForPoint(OrvaneViewController* controller, int x, int y);

/* --- For plug-ins ---------------------------------------------------------------------------
 * A plug-in registers one or more services: objects (QObject subclasses implementing the
 * platform interfaces) that the application module looks up by name. The engine takes
 * ownership and deletes them before the application module is unloaded. */
ORVANE_ENGINE_EXPORT void OrvanePluginRegistrarAddService(OrvanePluginRegistrar* registrar,
                                                          const char* service_name, void* qobject);
/* The QWindow* of the engine's view, for plug-ins that control the window. */
ORVANE_ENGINE_EXPORT void* OrvanePluginRegistrarGetViewWindow(OrvanePluginRegistrar* registrar);
/* Top-level window messages offered by the host reach these delegates in registration order;
 * the first that returns true handles the message. */
typedef bool (*OrvaneWindowMessageDelegate)(void* user_data, void* hwnd, uint32_t message,
                                            uintptr_t wparam, intptr_t lparam, intptr_t* result);
ORVANE_ENGINE_EXPORT void OrvanePluginRegistrarAddWindowMessageDelegate(
    OrvanePluginRegistrar* registrar, OrvaneWindowMessageDelegate delegate, void* user_data);

/* --- For the application module ------------------------------------------------------------ */
typedef struct OrvaneModuleContext {
  int argc;
  const char* const* argv;
  const char* asset_folder;
  void* qml_engine;  /* QQmlEngine* */
  void* view_window; /* QQuickWindow* showing the module's root item */
  void* engine;      /* opaque; pass to lookup_service and quit */
  void* (*lookup_service)(void* engine, const char* service_name); /* QObject* or null */
  /* Ends the program's loop with the exit code, whichever loop the host runs; the host then
   * tears the engine down as usual. */
  void (*quit)(void* engine, int exit_code);
} OrvaneModuleContext;

/* The symbol every application module exports. Returns false when the module cannot start. */
typedef bool (*OrvaneModuleEntryPoint)(const OrvaneModuleContext* context);
#define ORVANE_MODULE_ENTRY_POINT "orvane_module_main"

#ifdef __cplusplus
}
#endif

#endif
