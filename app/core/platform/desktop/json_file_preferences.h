#pragma once

#include "core/platform/preferences_store.h"

#include <QJsonObject>

namespace orvane {

// Preferences kept as one JSON object in a file, rewritten atomically (temporary file, then
// rename) on every change so that a crash never leaves half a file behind.
class JsonFilePreferences final : public PreferencesStore {
  Q_OBJECT
public:
  explicit JsonFilePreferences(QString path, QObject* parent = nullptr);

  std::optional<QString> getString(const QString& key) const override;
  std::optional<QStringList> getStringList(const QString& key) const override;
  void setString(const QString& key, const QString& value) override;
  void setStringList(const QString& key, const QStringList& value) override;
  QJsonValue getJson(const QString& key) const override;
  void setJson(const QString& key, const QJsonValue& value) override;
  void remove(const QString& key) override;

private:
  void save(const QJsonObject& next);

  QString path_;
  QJsonObject values_;
};

}  // namespace orvane
