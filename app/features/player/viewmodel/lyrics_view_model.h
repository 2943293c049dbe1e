#pragma once

#include "features/player/model/synced_lyrics.h"
#include "features/songs/model/song_model.h"

#include "core/view/view_model.h"

#include <QStringList>

#include <optional>

namespace orvane {

// The lyrics of one song. Timed lyrics show line by line with the sung line marked while the
// song plays here; a tap on a line seeks there. Other lyrics show as their text.
class LyricsViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant song READ song WRITE setSong NOTIFY songChanged)
  Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
  Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
  // "loading", "error", "text" or "empty"
  Q_PROPERTY(QString state READ state NOTIFY lyricsChanged)
  Q_PROPERTY(QString text READ text NOTIFY lyricsChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY lyricsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY songChanged)
  Q_PROPERTY(bool synced READ synced NOTIFY lyricsChanged)
  Q_PROPERTY(QStringList lines READ lines NOTIFY lyricsChanged)
  Q_PROPERTY(int currentLine READ currentLine NOTIFY currentLineChanged)
public:
  using ViewModel::ViewModel;

  QVariant song() const { return QVariant::fromValue(song_); }
  void setSong(const QVariant& song);
  QString songName() const { return song_.songName; }
  QString artist() const { return song_.artist; }
  QString state();
  QString text();
  QString errorText();
  QString emptyText() const;
  bool synced() const { return synced_.has_value(); }
  QStringList lines() const;
  int currentLine() const { return currentLine_; }

  Q_INVOKABLE void retry();
  Q_INVOKABLE void seekToLine(int line);
  // The words, timed or not, as text on the clipboard: timed lines cannot be selected.
  Q_INVOKABLE void copyLyrics();

Q_SIGNALS:
  void songChanged();
  void lyricsChanged();
  void currentLineChanged();

protected:
  void onAttached() override;

private:
  void _watchLyrics();
  void _updateCurrentLine();
  bool _isCurrent();

  SongModel song_;
  std::unique_ptr<state::Consumer> lyricsWatch_;  // replaced with the song
  std::optional<QList<SyncedLine>> synced_;
  int currentLine_ = -1;
  bool attached_ = false;
  bool retrying_ = false;  // from a tap on Retry until the lyrics cell has lyrics or gives up
};

}  // namespace orvane
