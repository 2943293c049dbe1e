#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>

namespace orvane {

using ExtraCheck = std::function<std::optional<QString>(const QString&)>;

// What a CustomField reports when its form is validated: "<hint> is missing" for blank text, else
// the extra check's message, else nothing (valid).
std::optional<QString> fieldError(const QString& hint, const QString& text, const ExtraCheck& extraCheck = {});

// The name dialog's rule: the trimmed text, or nothing (the dialog stays open) when it is blank.
std::optional<QString> acceptedName(const QString& text);

// The rules for QML.
class FieldRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  static constexpr int maxNameLength = 100;
  // A song's name and artist: as long as the server takes them.
  static constexpr int maxSongTextLength = 200;
  Q_PROPERTY(int maxNameLength READ nameLimit CONSTANT)
  Q_PROPERTY(int maxSongTextLength READ songTextLimit CONSTANT)

  using QObject::QObject;
  int nameLimit() const { return maxNameLength; }
  int songTextLimit() const { return maxSongTextLength; }
  // The accepted name, or the empty text when the dialog must stay open.
  Q_INVOKABLE static QString acceptName(const QString& text) { return acceptedName(text).value_or(QString()); }
};

}  // namespace orvane
