/*
 * A view model for one song's lyrics. It watches that song's lyrics cell through its own Consumer,
 * and replaces the Consumer whenever the song id changes. Each lyrics update re-parses the text
 * into timed lines. The current line is recomputed on every position or current-song change, and
 * is -1 unless this song is the one playing. Watching starts only in onAttached(), so a song set
 * before then is picked up there.
 */
#include "lyrics_view_model.h"

#include "current_song.h"
#include "player_streams.h"

#include "features/songs/viewmodel/song_lyrics.h"

#include "core/platform/service_providers.h"

namespace orvane {

void LyricsViewModel::onAttached()
{
  // This is set before watching, so that later setSong() calls re-watch.
  attached_ = true;
  cells().watch(playerPositionProvider, [this] { _updateCurrentLine(); });
  cells().watch(currentSongProvider, [this] { _updateCurrentLine(); });
  _watchLyrics();
}

void LyricsViewModel::setSong(const QVariant& song)
{
  const SongModel next = song.value<SongModel>();
  // A different id is what decides a re-watch. The same song with new details only updates the
  // shown fields.
  const bool another = next.id != song_.id;
  song_ = next;
  Q_EMIT songChanged();
  if (another && attached_)
    _watchLyrics();
}

void LyricsViewModel::_watchLyrics()
{
  // Dropping the old Consumer ends the watch on the earlier song's lyrics cell.
  lyricsWatch_.reset();
  synced_.reset();
  if (!song_.id.isEmpty()) {
    // The lyrics of an earlier song are no longer watched here, so they can go.
    lyricsWatch_ = std::make_unique<state::Consumer>(cells().container());
    const auto update = [this] {
      // Once the cell stops loading, with either lyrics or an error, a pending Retry is over.
      if (!lyricsWatch_->read(songLyricsProvider(song_.id)).isLoading())
        retrying_ = false;
      // Text that is not timed gives no synced lines, and then lines() is empty.
      synced_ = parseSyncedLyrics(text());
      Q_EMIT lyricsChanged();
      _updateCurrentLine();
    };
    lyricsWatch_->watch(songLyricsProvider(song_.id), update);
    // The cell is read once straight away, so lyrics already present show without waiting for a
    // change.
    update();
    return;
  }
  // With no song there is nothing to show, and the current line falls back to -1.
  Q_EMIT lyricsChanged();
  _updateCurrentLine();
}

QString LyricsViewModel::state()
{
  if (!lyricsWatch_)
    return QStringLiteral("empty");
  const auto lyrics = lyricsWatch_->read(songLyricsProvider(song_.id));
  // The cell tries again by itself after a failure; its error shows meanwhile, with "Retry".
  if (!lyrics.hasData())
    return lyrics.error() && !retrying_ ? QStringLiteral("error") : QStringLiteral("loading");
  // Missing text, or text of only whitespace, counts as "empty".
  return lyrics.value()->value_or(QString()).trimmed().isEmpty() ? QStringLiteral("empty") : QStringLiteral("text");
}

QString LyricsViewModel::text()
{
  if (!lyricsWatch_)
    return {};
  const auto lyrics = lyricsWatch_->read(songLyricsProvider(song_.id));
  return lyrics.hasData() ? lyrics.value()->value_or(QString()) : QString();
}

QString LyricsViewModel::errorText()
{
  return lyricsWatch_ ? lyricsWatch_->read(songLyricsProvider(song_.id)).errorMessage() : QString();
}

QString LyricsViewModel::emptyText() const
{
  return song_.isOwner ? QStringLiteral("No lyrics yet. Add them with Edit in the ⋮ menu.")
                       : QStringLiteral("No lyrics for this song.");
}

QStringList LyricsViewModel::lines() const
{
  QStringList texts;
  if (synced_) {
    for (const SyncedLine& line : *synced_)
      texts.append(line.text);
  }
  return texts;
}

void LyricsViewModel::copyLyrics()
{
  // Timed lyrics are joined from their line texts, one per line, so the times are left out.
  // Nothing is copied when the result is empty.
  const QString words = synced() ? lines().join(u'\n') : text();
  if (words.isEmpty())
    return;
  cells().read(clipboardProvider)->setText(words);
  Q_EMIT snackbar(QStringLiteral("Lyrics copied"));
}

bool LyricsViewModel::_isCurrent()
{
  const auto current = cells().read(currentSongProvider);
  return current && current->id == song_.id;
}

void LyricsViewModel::_updateCurrentLine()
{
  int line = -1;
  // The position is read only for the song playing now. A missing position counts as 0 ms.
  if (synced_ && _isCurrent())
    line = lineAt(*synced_, cells().read(playerPositionProvider).valueOrNone().value_or(Milliseconds(0)));
  // The signal goes out only on a real change of line.
  if (line == currentLine_)
    return;
  currentLine_ = line;
  Q_EMIT currentLineChanged();
}

void LyricsViewModel::retry()
{
  if (song_.id.isEmpty())
    return;
  // The flag makes state() show "loading" in place of the stale error until the cell settles
  // again.
  retrying_ = true;
  Q_EMIT lyricsChanged();
  cells().invalidate(songLyricsProvider(song_.id));
}

void LyricsViewModel::seekToLine(int line)
{
  // An out-of-range line, or lyrics with no times, do nothing.
  if (!synced_ || line < 0 || line >= synced_->size())
    return;
  // A line of a song that is not playing here has no place to seek to yet.
  if (_isCurrent())
    cells().readHolder(currentSongProvider)->seek(synced_->at(line).time);
}

}  // namespace orvane
