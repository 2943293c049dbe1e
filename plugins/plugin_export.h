/*
 * Marks the plug-in entry points as exported from the library that builds them and imported by
 * everything else on Windows, and gives them default visibility on other systems.
 */
#pragma once

#include "orvane/engine.h"

#if defined(_WIN32)
#  if defined(ORVANE_PLUGIN_BUILDING)
#    define ORVANE_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define ORVANE_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define ORVANE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
