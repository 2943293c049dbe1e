#pragma once

#include <QString>

#include <stdexcept>

namespace orvane::server {

// What a store refuses, in the words a person reads; each interface turns the kind into its own
// reply (a status, an error code), so stores stay free of any one protocol.
class StoreError : public std::runtime_error {
public:
  explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// The thing does not exist, or is not the asker's to see.
class NotFound : public StoreError {
  using StoreError::StoreError;
};

// The asker sees the thing but may not do this to it.
class NotAllowed : public StoreError {
  using StoreError::StoreError;
};

// The thing is not in a state that allows this now.
class Conflict : public StoreError {
  using StoreError::StoreError;
};

}  // namespace orvane::server
