#pragma once

#include "database.h"

#include <QLoggingCategory>

#include <exception>

namespace orvane::server {

// Runs the work of a timer or socket slot, where an escaping exception would end the whole
// process. An unreachable database was logged once when it went away, so it is not logged again
// for every frame; any other failure is logged under the area's category with what was being
// done. True when the work finished.
template <class Work>
bool guardSlot(const QLoggingCategory& area, const char* what, Work&& work)
{
  try {
    work();
    return true;
  } catch (const DatabaseUnavailable&) {
    return false;
  } catch (const std::exception& error) {
    qCWarning(area).noquote() << what << "failed:" << error.what();
    return false;
  }
}

}  // namespace orvane::server
