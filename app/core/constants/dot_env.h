#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace orvane {

// The environment file (".env" in the asset folder), loaded once at start-up.
//
// Format: one NAME=value pair per line. Blank lines and lines starting with "#" are skipped, as
// are lines without "=". Name and value are trimmed; a value wrapped in a matching pair of single
// or double quotes loses them (nothing inside is unescaped). A later line wins over an earlier one.
class DotEnv {
public:
  // Loads the file at path; a missing or unreadable file counts as an empty environment.
  static void load(const QString& path);
  static void loadFromText(const QString& text);
  // Back to "not loaded"; for tests.
  static void reset();

  static bool isLoaded();
  static std::optional<QString> get(const QString& name);
};

}  // namespace orvane
