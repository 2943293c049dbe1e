#pragma once

#include "platform_export.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// Text and text-list values by key, kept between runs. Writes throw std::runtime_error when the
// store cannot be saved; nothing is lost from memory then.
class ORVANE_PLATFORM_EXPORT PreferencesStore : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~PreferencesStore() override;

  virtual std::optional<QString> getString(const QString& key) const = 0;
  virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
  virtual void setString(const QString& key, const QString& value) = 0;
  virtual void setStringList(const QString& key, const QStringList& value) = 0;
  // A structured value as it is kept, for settings that other tools read and write too; undefined
  // when there is none.
  virtual QJsonValue getJson(const QString& key) const = 0;
  virtual void setJson(const QString& key, const QJsonValue& value) = 0;
  virtual void remove(const QString& key) = 0;
};

}  // namespace orvane
