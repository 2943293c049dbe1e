/*
 * Keeps preferences in a hash in memory. Every setter and remove goes through change, which throws
 * before touching the hash when failWrites is set, so a failed write leaves the stored values as
 * they were.
 */
#pragma once

#include "core/platform/preferences_store.h"

#include <QHash>
#include <QJsonValue>
#include <QVariant>

#include <stdexcept>

namespace orvane::testing {

// Preferences in memory; failWrites makes every change throw like a full disk would.
class FakePreferences final : public PreferencesStore {
public:
  bool failWrites = false;
  // Tests may fill or inspect this directly; the typed getters only see values stored with the
  // matching QVariant type.
  QHash<QString, QVariant> values;

  std::optional<QString> getString(const QString& key) const override
  {
    const QVariant value = values.value(key);
    // A key holding another type reads as absent: a string list stored under the key gives nullopt
    // here, not its first entry.
    if (value.typeId() != QMetaType::QString)
      return std::nullopt;
    return value.toString();
  }
  std::optional<QStringList> getStringList(const QString& key) const override
  {
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::QStringList)
      return std::nullopt;
    return value.toStringList();
  }
  void setString(const QString& key, const QString& value) override { change([&] { values.insert(key, value); }); }
  void setStringList(const QString& key, const QStringList& value) override
  {
    change([&] { values.insert(key, value); });
  }
  QJsonValue getJson(const QString& key) const override
  {
    const QVariant value = values.value(key);
    // A missing key reads as Undefined rather than Null.
    return value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue(QJsonValue::Undefined);
  }
  void setJson(const QString& key, const QJsonValue& value) override
  {
    change([&] { values.insert(key, value.toVariant()); });
  }
  void remove(const QString& key) override { change([&] { values.remove(key); }); }

private:
  template <class F>
  void change(F apply)
  {
    if (failWrites)
      throw std::runtime_error("disk full");
    apply();
  }
};

}  // namespace orvane::testing
