/*
 * Exports the symbols when ORVANE_PLATFORM_BUILDING is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(ORVANE_PLATFORM_BUILDING)
#  define ORVANE_PLATFORM_EXPORT Q_DECL_EXPORT
#else
#  define ORVANE_PLATFORM_EXPORT Q_DECL_IMPORT
#endif
