#pragma once

#include "database.h"

#include <QDebug>

#include <exception>

namespace orvane::server {

// Runs the work of a timer or socket slot, where an escaping exception would end the whole
// process. An unreachable database was logged once when it went away, so it is not logged again
// for every frame; any other failure is logged with what was being done. True when the work
// finished.
template <class Work>
bool guardSlot(const char* what, Work&& work)
{
  try {
    work();
    return true;
  } catch (const DatabaseUnavailable&) {
    return false;
  } catch (const std::exception& error) {
    qWarning().noquote() << what << "failed:" << error.what();
    return false;
  }
}

}  // namespace orvane::server
