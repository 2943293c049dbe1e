/*
 * Turns the downloads holder's state into what the downloads screen shows: two keyed row lists
 * (running and saved), a summary and a few flags, and forwards the screen's taps to the downloads
 * holder, play queue and current song. Any change to the downloads, the current song or the player
 * state rebuilds both row lists and then emits changed, so each property reads fresh state on its
 * next read. The row models are given whole lists and keyed by songId.
 */
#include "downloads_screen_view_model.h"

#include "downloads.h"

#include "features/player/viewmodel/current_song.h"
#include "features/player/viewmodel/play_and_say.h"
#include "features/player/viewmodel/play_queue.h"
#include "features/player/viewmodel/player_streams.h"

#include "core/utils/formatting.h"

#include <QUrl>

#include <cmath>

namespace orvane {

// Both models are keyed by "songId", and their role names must match the keys of the maps that
// running() and saved() build, or a column shows nothing.
DownloadsScreenViewModel::DownloadsScreenViewModel(QObject* parent)
    : ViewModel(parent),
      running_(QStringLiteral("songId"), {QStringLiteral("songId"), QStringLiteral("name"), QStringLiteral("progress"),
                                          QStringLiteral("percentText"), QStringLiteral("color")}),
      saved_(QStringLiteral("songId"), {QStringLiteral("songId"), QStringLiteral("name"), QStringLiteral("subtitle"),
                                        QStringLiteral("cover"), QStringLiteral("color"), QStringLiteral("current"),
                                        QStringLiteral("playing")})
{
}

void DownloadsScreenViewModel::onAttached()
{
  // One callback serves all three cells: the rows are replaced before changed is emitted, so
  // bindings that react to changed already see the new rows.
  const auto update = [this] {
    _updateRows();
    Q_EMIT changed();
  };
  cells().watch(downloadsProvider, update);
  cells().watch(currentSongProvider, update);
  cells().watch(playerStateProvider, update);
  // Fills the rows once at attach, without emitting changed.
  _updateRows();
}

void DownloadsScreenViewModel::_updateRows()
{
  running_.setRows(running());
  saved_.setRows(saved());
}

bool DownloadsScreenViewModel::supported() { return cells().readHolder(downloadsProvider)->isSupported(); }

bool DownloadsScreenViewModel::hasSaved() { return !cells().read(downloadsProvider).items.isEmpty(); }

bool DownloadsScreenViewModel::isEmpty()
{
  const DownloadsState state = cells().read(downloadsProvider);
  return state.items.isEmpty() && state.active.isEmpty();
}

// Sums the bytes of every saved song. For example, 3 songs of 4 MB give "3 songs · " and
// formatBytes of 12 MB; a single song gives "1 song", and an empty list gives "0 songs".
QString DownloadsScreenViewModel::summary()
{
  const DownloadsState state = cells().read(downloadsProvider);
  qint64 bytes = 0;
  for (const DownloadedSong& item : state.items)
    bytes += item.bytes;
  const qsizetype count = state.items.size();
  return QStringLiteral("%1 %2 · %3").arg(count).arg(count == 1 ? QStringLiteral("song") : QStringLiteral("songs"), formatBytes(bytes));
}

// percentText floors like Downloads::setProgress, so a progress of 0.457 shows "45%", and the text
// changes only when the holder's state does.
QList<QVariantMap> DownloadsScreenViewModel::running()
{
  QList<QVariantMap> rows;
  for (const auto& [songId, active] : cells().read(downloadsProvider).active) {
    rows << QVariantMap{{QStringLiteral("songId"), songId},
                        {QStringLiteral("name"), active.song.songName},
                        {QStringLiteral("progress"), active.progress},
                        {QStringLiteral("percentText"), QString::number(static_cast<int>(std::floor(active.progress * 100))) + u'%'},
                        {QStringLiteral("color"), active.song.color}};
  }
  return rows;
}

// A song is "playing" only when it is the current song and the player sounds; a player state with
// no value counts as silent.
QList<QVariantMap> DownloadsScreenViewModel::saved()
{
  const auto downloads = cells().readHolder(downloadsProvider);
  const std::optional<SongModel> current = cells().read(currentSongProvider);
  const auto player = cells().read(playerStateProvider);
  const bool sounds = player.value() && player.value()->sounds();
  QList<QVariantMap> rows;
  for (const DownloadedSong& item : cells().read(downloadsProvider).items) {
    // The cover is the stored thumbnail path as a file address when the store gives one, else an
    // empty string.
    const std::optional<QString> cover = downloads->thumbnailPathFor(item.song.id);
    const bool isCurrent = current && current->sameSong(item.song);
    rows << QVariantMap{{QStringLiteral("songId"), item.song.id},
                        {QStringLiteral("name"), item.song.songName},
                        {QStringLiteral("subtitle"), item.song.artist + QStringLiteral(" · ") + formatBytes(item.bytes)},
                        {QStringLiteral("cover"), cover ? QUrl::fromLocalFile(*cover).toString() : QString()},
                        {QStringLiteral("color"), item.song.color},
                        {QStringLiteral("current"), isCurrent},
                        {QStringLiteral("playing"), isCurrent && sounds}};
  }
  return rows;
}

// A row outside the saved list is ignored. The whole saved list becomes the queue in its shown
// order, so the next and previous songs are saved ones, and the tapped song plays or toggles.
void DownloadsScreenViewModel::play(int row)
{
  const QList<DownloadedSong> items = cells().read(downloadsProvider).items;
  if (row < 0 || row >= items.size())
    return;
  QList<SongModel> songs;
  for (const DownloadedSong& item : items)
    songs << item.song;
  cells().readHolder(playQueueProvider)->setQueue(songs);
  playAndSay(*this, cells().readHolder(currentSongProvider)->playOrToggle(songs.at(row)));
}

void DownloadsScreenViewModel::cancel(const QString& songId) { cells().readHolder(downloadsProvider)->cancel(songId); }

// The removal task is started, not awaited, and its rows go when the holder's state changes.
void DownloadsScreenViewModel::remove(const QString& songId) { cells().readHolder(downloadsProvider)->remove(songId); }

void DownloadsScreenViewModel::removeAll() { cells().readHolder(downloadsProvider)->removeAll(); }

}  // namespace orvane
