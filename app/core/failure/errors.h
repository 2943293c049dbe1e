#pragma once

#include <QString>

#include <stdexcept>

namespace orvane {

// The server could not be reached: time-out, connection refused or lost, or any failure of the
// HTTP client itself (including an aborted request).
class TransportError : public std::runtime_error {
public:
  explicit TransportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A reply body that is not well-formed (not JSON where JSON was due).
class FormatError : public std::runtime_error {
public:
  explicit FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A well-formed reply of an unexpected shape; its text is what the user is told.
class ShapeError : public std::runtime_error {
public:
  explicit ShapeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace orvane
