/*
 * Keeps secrets in a hash in memory. Read, write and remove each have their own flag that makes
 * them throw before the hash is touched, and reachable is what isServiceReachable reports.
 */
#pragma once

#include "core/platform/secure_key_store.h"

#include <QHash>

#include <stdexcept>

namespace orvane::testing {

// A key store in memory whose operations can be made to fail one by one.
class FakeSecureKeyStore final : public SecureKeyStore {
public:
  QHash<QString, QString> values;
  bool failReads = false;
  bool failWrites = false;
  bool failRemoves = false;
  bool reachable = true;

  bool isServiceReachable() const override { return reachable; }

  QCoro::Task<std::optional<QString>> read(QString key) override
  {
    // The throw happens inside the coroutine, so the error surfaces when the task is awaited.
    if (failReads)
      throw std::runtime_error("key store locked");
    // A missing key gives nullopt rather than an empty string, so tests can tell absent from
    // empty.
    if (!values.contains(key))
      co_return std::nullopt;
    co_return values.value(key);
  }
  QCoro::Task<> write(QString key, QString value) override
  {
    if (failWrites)
      throw std::runtime_error("key store refused the write");
    values.insert(key, value);
    co_return;
  }
  QCoro::Task<> remove(QString key) override
  {
    if (failRemoves)
      throw std::runtime_error("key store refused the removal");
    values.remove(key);
    co_return;
  }
};

}  // namespace orvane::testing
