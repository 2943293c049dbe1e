/*
 * Checks the song texts a client sends. Each check trims where the field allows it, enforces a
 * length or a format, and either returns the text to store or throws the value error naming the
 * field.
 */
#include "song_fields.h"

#include "http/http_error.h"

#include <QRegularExpression>

namespace orvane::server {

namespace {

QString withinLength(const QString& field, const QString& text, qsizetype most)
{
  if (text.size() > most)
    throw valueError(field, QStringLiteral("must be at most %1 characters").arg(most));
  return text;
}

}  // namespace

QString checkedSongText(const QString& field, const QString& text)
{
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    throw valueError(field, QStringLiteral("must not be empty"));
  return withinLength(field, trimmed, maxSongTextCharacters);
}

QString checkedHexCode(const QString& field, const QString& text)
{
  // Anchored at both ends, so a leading '#' or seven digits fail; the case is kept here and
  // lowered only when the song is stored.
  static const QRegularExpression colour(QStringLiteral("^[0-9a-fA-F]{6}$"));
  if (!colour.match(text).hasMatch())
    throw valueError(field, QStringLiteral("Colour must be six hexadecimal digits"));
  return text;
}

// Unlike a name, lyrics may be empty; the length is counted after trimming.
QString checkedLyrics(const QString& field, const QString& text) { return withinLength(field, text.trimmed(), maxLyricsCharacters); }

}  // namespace orvane::server
