/*
 * Checks the edit dialog's name and artist fields, works out which of the dialog's values differ
 * from the song, and keeps the song's lyrics loaded while the dialog shows it. setSong stores the
 * song, drops the previous lyrics and error, and calls _loadLyrics, which watches
 * songLyricsProvider for that song id through a Consumer until release() or the next setSong.
 * changes() compares against whatever lyrics have loaded by then, so the lyrics stay out of the
 * result until they have arrived.
 */
#include "edit_song.h"

#include "song_lyrics.h"

#include "core/utils/formatting.h"
#include "core/widgets/field_validation.h"

namespace orvane {

std::optional<QString> requiredProblem(const QString& label, const QString& value)
{
  const QString trimmed = value.trimmed();
  // A value of only spaces is missing, just like an empty one.
  if (trimmed.isEmpty())
    return label + QStringLiteral(" is missing");
  // As long as the server and the upload form take: a song uploaded with a long name stays editable.
  if (trimmed.size() > FieldRules::maxSongTextLength)
    return label + QStringLiteral(" is too long (at most %1)").arg(FieldRules::maxSongTextLength);
  return std::nullopt;
}

std::optional<SongChanges> songChangesOf(const SongModel& song, const QString& name, const QString& artist,
                                         const QColor& color, const QString& lyrics,
                                         const std::optional<QString>& loadedLyrics)
{
  SongChanges changes;
  // The trimmed input is compared with the stored name, so spaces added around an unchanged name
  // are no change.
  if (name.trimmed() != song.songName)
    changes.songName = name.trimmed();
  if (artist.trimmed() != song.artist)
    changes.artist = artist.trimmed();
  // Colours are compared as hex codes, so two QColors that give the same six digits count as the
  // same colour.
  if (const QString hex = colorToHex(color); hex != colorToHex(song.color))
    changes.hexCode = hex;
  // While the lyrics are loading or failed to load, loadedLyrics is none and whatever the lyrics
  // field holds is never sent.
  if (loadedLyrics && lyrics.trimmed() != loadedLyrics->trimmed())
    changes.lyrics = lyrics.trimmed();
  if (!changes.songName && !changes.artist && !changes.hexCode && !changes.lyrics)
    return std::nullopt;
  return changes;
}

void EditSongDialogModel::setSong(const QVariant& song)
{
  song_ = song.value<SongModel>();
  loadedLyrics_.reset();
  lyricsError_.clear();
  Q_EMIT songChanged();
  _loadLyrics();
}

void EditSongDialogModel::_loadLyrics()
{
  // The previous song's watch goes first, so its lyrics cannot overwrite this song's.
  lyricsWatch_.reset();
  // A song without lyrics needs no fetch: it counts as loaded with empty text, and the hint shows
  // at once.
  if (!song_.hasLyrics) {
    loadedLyrics_ = QString();
    Q_EMIT lyricsChanged();
    return;
  }
  // Watched while the dialog is open: closing it lets the cell go (release).
  lyricsWatch_ = std::make_unique<state::Consumer>(cells().container());
  // On data, lyrics the server reports as absent become an empty text; on an error, loadedLyrics
  // keeps whatever it already held.
  const auto apply = [this] {
    const auto lyrics = cells().read(songLyricsProvider(song_.id));
    if (lyrics.hasData()) {
      loadedLyrics_ = lyrics.value()->value_or(QString());
      lyricsError_.clear();
    } else if (!lyrics.errorMessage().isEmpty()) {
      // Said at the first failure; the retries go on behind it and may still bring them.
      lyricsError_ = lyrics.errorMessage();
    }
    Q_EMIT lyricsChanged();
  };
  lyricsWatch_->watch(songLyricsProvider(song_.id), apply);
  // Applied once right away, so lyrics the cell already holds appear without waiting for a change
  // to be announced.
  apply();
}

void EditSongDialogModel::release() { lyricsWatch_.reset(); }

QString EditSongDialogModel::lyricsHint() const
{
  if (loadedLyrics_)
    return QStringLiteral("Lyrics (optional)");
  // Until lyrics arrive, the hint tells loading apart from failure by whether an error message has
  // been recorded.
  return lyricsError_.isEmpty() ? QStringLiteral("Loading the lyrics...") : QStringLiteral("Could not load the lyrics");
}

QString EditSongDialogModel::nameProblem(const QString& name) const
{
  // The empty string stands for "no problem" on the QML side.
  return requiredProblem(QStringLiteral("Song name"), name).value_or(QString());
}

QString EditSongDialogModel::artistProblem(const QString& artist) const
{
  return requiredProblem(QStringLiteral("Artist name"), artist).value_or(QString());
}

QVariantMap EditSongDialogModel::changes(const QString& name, const QString& artist, const QColor& color,
                                         const QString& lyrics) const
{
  // An empty map means nothing differs, and the dialog then has nothing to save.
  const auto changed = songChangesOf(song_, name, artist, color, lyrics, loadedLyrics_);
  QVariantMap fields;
  if (!changed)
    return fields;
  const auto put = [&fields](const char* key, const std::optional<QString>& value) {
    if (value)
      fields.insert(QString::fromLatin1(key), *value);
  };
  put("songName", changed->songName);
  put("artist", changed->artist);
  put("hexCode", changed->hexCode);
  put("lyrics", changed->lyrics);
  return fields;
}

}  // namespace orvane
