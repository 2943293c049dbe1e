#pragma once

#include <QString>

#include <vector>

namespace orvane::server::subsonic {

struct LyricsLine {
  qint64 startMs = -1;  // -1: not timed
  QString text;
};

// Lyrics as lines: timed when they are LRC ("[mm:ss.xx] text", several times on one line allowed,
// tags such as "[ar:…]" left out), in the order sung; plain lines otherwise.
struct ParsedLyrics {
  bool synced = false;
  std::vector<LyricsLine> lines;
};
ParsedLyrics parseLyrics(const QString& text);
// The words alone, one line each, without times.
QString plainLyrics(const ParsedLyrics& lyrics);

}  // namespace orvane::server::subsonic
