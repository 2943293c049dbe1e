#pragma once

#include "features/songs/model/song_changes.h"
#include "features/songs/model/song_model.h"

#include "core/view/view_model.h"

#include <QColor>
#include <QVariantMap>

#include <optional>

namespace orvane {

// A name or artist: trimmed, not empty, at most 100 characters. The problem, labelled, or none.
std::optional<QString> requiredProblem(const QString& label, const QString& value);

// The fields that differ from the song, or none when nothing changed. Lyrics count only once they
// loaded, and spaces around them are no change.
std::optional<SongChanges> songChangesOf(const SongModel& song, const QString& name, const QString& artist,
                                         const QColor& color, const QString& lyrics,
                                         const std::optional<QString>& loadedLyrics);

// The edit dialog of one song: its lyrics as they load, the checks of its fields and what saving
// changes.
class EditSongDialogModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant song READ song WRITE setSong NOTIFY songChanged)
  Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
  Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
  Q_PROPERTY(QColor songColor READ songColor NOTIFY songChanged)
  Q_PROPERTY(bool lyricsReady READ lyricsReady NOTIFY lyricsChanged)
  Q_PROPERTY(QString lyrics READ lyrics NOTIFY lyricsChanged)
  Q_PROPERTY(QString lyricsHint READ lyricsHint NOTIFY lyricsChanged)
  Q_PROPERTY(QString lyricsError READ lyricsError NOTIFY lyricsChanged)
public:
  static constexpr int maxLyricsLength = 20000;

  using ViewModel::ViewModel;

  QVariant song() const { return QVariant::fromValue(song_); }
  void setSong(const QVariant& song);
  QString songName() const { return song_.songName; }
  QString artist() const { return song_.artist; }
  QColor songColor() const { return song_.color; }
  bool lyricsReady() const { return loadedLyrics_.has_value(); }
  QString lyrics() const { return loadedLyrics_.value_or(QString()); }
  QString lyricsHint() const;
  QString lyricsError() const { return lyricsError_; }

  // The dialog closed: its lyrics are no longer watched, so a later edit of the song does not
  // fetch them again for a dialog nobody sees.
  Q_INVOKABLE void release();
  Q_INVOKABLE QString nameProblem(const QString& name) const;
  Q_INVOKABLE QString artistProblem(const QString& artist) const;
  // The changed fields (songName, artist, hexCode, lyrics), or an empty map when nothing changed.
  Q_INVOKABLE QVariantMap changes(const QString& name, const QString& artist, const QColor& color,
                                  const QString& lyrics) const;

Q_SIGNALS:
  void songChanged();
  void lyricsChanged();

private:
  void _loadLyrics();

  SongModel song_;
  std::optional<QString> loadedLyrics_;
  QString lyricsError_;
  std::unique_ptr<state::Consumer> lyricsWatch_;
};

}  // namespace orvane
