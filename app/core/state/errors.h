#pragma once

#include <QString>

#include <stdexcept>

namespace orvane::state {

// A mistake in the program (a missing override, a disposed cell used): retrying cannot help.
class ProgrammingFault : public std::logic_error {
public:
  explicit ProgrammingFault(const QString& message) : std::logic_error(message.toStdString()) {}
};

// Thrown by a build step that needed another cell's value while that cell is in error: the other
// cell retries on its own, so the one passing the failure on does not.
class PassOnFailure : public std::runtime_error {
public:
  explicit PassOnFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace orvane::state
