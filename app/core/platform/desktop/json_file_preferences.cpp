/*
 * Keeps preferences as one JSON object, read from the file once at construction and held in
 * values_, so every read is served from memory. Each setter builds a changed copy and hands it to
 * save(). save() writes the whole file through QSaveFile and only then replaces values_, so a
 * failed write throws and leaves memory as it was. A missing or unopenable file leaves the store
 * empty. A file that does not parse as an object is renamed aside.
 */
#include "json_file_preferences.h"

#include "core/utils/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <stdexcept>

namespace orvane {

JsonFilePreferences::JsonFilePreferences(QString path, QObject* parent)
    : PreferencesStore(parent), path_(std::move(path))
{
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly))
    return;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  file.close();
  // Valid JSON that is an array or a scalar counts as damaged too.
  if (error.error == QJsonParseError::NoError && document.isObject()) {
    values_ = document.object();
    return;
  }
  // Keep a damaged file for inspection instead of overwriting it with the next change.
  const QString kept = path_ + QStringLiteral(".damaged");
  // QFile::rename does not overwrite an existing target, so an older set-aside copy is removed
  // first.
  QFile::remove(kept);
  QFile::rename(path_, kept);
  logDiagnostic(QStringLiteral("Preferences file was damaged and was set aside: "), kept);
}

std::optional<QString> JsonFilePreferences::getString(const QString& key) const
{
  const QJsonValue value = values_.value(key);
  if (!value.isString())
    return std::nullopt;
  return value.toString();
}

std::optional<QStringList> JsonFilePreferences::getStringList(const QString& key) const
{
  const QJsonValue value = values_.value(key);
  // Non-string items become empty strings: ["a", 3] gives {"a", ""}.
  if (!value.isArray())
    return std::nullopt;
  QStringList list;
  for (const QJsonValue& item : value.toArray())
    list.append(item.toString());
  return list;
}

void JsonFilePreferences::setString(const QString& key, const QString& value)
{
  // A copy, so values_ changes only once the file is written.
  QJsonObject next = values_;
  next.insert(key, value);
  save(next);
}

void JsonFilePreferences::setStringList(const QString& key, const QStringList& value)
{
  QJsonObject next = values_;
  next.insert(key, QJsonArray::fromStringList(value));
  save(next);
}

QJsonValue JsonFilePreferences::getJson(const QString& key) const { return values_.value(key); }

void JsonFilePreferences::setJson(const QString& key, const QJsonValue& value)
{
  QJsonObject next = values_;
  next.insert(key, value);
  save(next);
}

void JsonFilePreferences::remove(const QString& key)
{
  // An absent key causes no write at all.
  if (!values_.contains(key))
    return;
  QJsonObject next = values_;
  next.remove(key);
  save(next);
}

void JsonFilePreferences::save(const QJsonObject& next)
{
  // The folder may not exist before the first save.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  // Any failing step throws, and values_ keeps its previous contents; commit() is what replaces
  // the file at path_.
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(next).toJson()) < 0 || !file.commit())
    throw std::runtime_error((QStringLiteral("Could not write preferences: ") + file.errorString()).toStdString());
  values_ = next;
}

}  // namespace orvane
