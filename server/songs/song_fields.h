#pragma once

#include <QString>

namespace orvane::server {

// The texts of a song, checked alike when it is made and when it is edited: every user's song
// list carries them. Each check throws the 422 value error that names the field.
constexpr qsizetype maxSongTextCharacters = 200;
constexpr qsizetype maxLyricsCharacters = 20000;

// A name or an artist: trimmed, not empty, at most maxSongTextCharacters.
QString checkedSongText(const QString& field, const QString& text);
// Six hexadecimal digits.
QString checkedHexCode(const QString& field, const QString& text);
// Trimmed, at most maxLyricsCharacters; may be empty.
QString checkedLyrics(const QString& field, const QString& text);

}  // namespace orvane::server
