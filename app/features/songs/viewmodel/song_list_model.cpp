#include "song_list_model.h"

#include <QSet>

namespace orvane {

namespace {

// True when the first count songs of both lists are the same songs, in the same order.
bool samePrefix(const QList<SongModel>& a, const QList<SongModel>& b, qsizetype count)
{
  for (qsizetype i = 0; i < count; ++i) {
    if (!a[i].sameSong(b[i]))
      return false;
  }
  return true;
}

}  // namespace

int SongListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(songs_.size());
}

QVariant SongListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= songs_.size())
    return {};
  const SongModel& song = songs_[index.row()];
  switch (role) {
  case IdRole: return song.id;
  case SongNameRole: return song.songName;
  case ArtistRole: return song.artist;
  case ThumbnailUrlRole: return song.thumbnailUrl;
  case ColorRole: return song.color;
  case IsFavoriteRole: return song.isFavorite;
  case IsOwnerRole: return song.isOwner;
  case HasLyricsRole: return song.hasLyrics;
  case IsSharedRole: return song.isShared;
  case CreatedAtRole: return song.createdAt;
  default: return {};
  }
}

QHash<int, QByteArray> SongListModel::roleNames() const
{
  return {{IdRole, "songId"},           {SongNameRole, "songName"},   {ArtistRole, "artist"},
          {ThumbnailUrlRole, "thumbnailUrl"}, {ColorRole, "songColor"}, {IsFavoriteRole, "isFavorite"},
          {IsOwnerRole, "isOwner"},     {HasLyricsRole, "hasLyrics"}, {IsSharedRole, "isShared"},
          {CreatedAtRole, "createdAt"}};
}

void SongListModel::setSongs(const QList<SongModel>& songs)
{
  const qsizetype countBefore = songs_.size();
  QSet<QString> ids;
  for (const SongModel& song : songs)
    ids.insert(song.id);
  QList<SongModel> staying = songs_;
  staying.removeIf([&](const SongModel& song) { return !ids.contains(song.id); });
  // A list of other songs altogether (another search) starts afresh at its top.
  const bool sameList = songs_.isEmpty() || !staying.isEmpty();
  if (sameList && staying.size() <= songs.size() && samePrefix(staying, songs, staying.size())) {
    // Songs that went (a favourite removed, a song deleted) take only their own rows along.
    for (int row = static_cast<int>(songs_.size()) - 1; row >= 0; --row) {
      if (!ids.contains(songs_[row].id)) {
        beginRemoveRows({}, row, row);
        songs_.removeAt(row);
        endRemoveRows();
      }
    }
    const qsizetype kept = songs_.size();
    if (kept > 0) {
      // The same songs may carry new values (a favourite mark, an edit).
      for (qsizetype i = 0; i < kept; ++i)
        songs_[i] = songs[i];
      Q_EMIT dataChanged(index(0), index(static_cast<int>(kept) - 1));
    }
    if (songs.size() > kept) {
      beginInsertRows({}, static_cast<int>(kept), static_cast<int>(songs.size()) - 1);
      songs_.append(songs.mid(kept));
      endInsertRows();
    }
  } else {
    beginResetModel();
    songs_ = songs;
    endResetModel();
  }
  if (songs_.size() != countBefore)
    Q_EMIT countChanged();
}

}  // namespace orvane
