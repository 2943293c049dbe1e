#pragma once

#include "features/songs/model/song_model.h"

#include <QAbstractListModel>
#include <QQmlEngine>

namespace orvane {

// The songs of a list for QML. A list that grows by a page only inserts the new rows, one that
// lost songs only removes theirs, and one whose songs changed in place only announces changed
// data, so the view keeps its scroll position and current row; anything else resets it.
class SongListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the songs screen")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    SongNameRole,
    ArtistRole,
    ThumbnailUrlRole,
    ColorRole,
    IsFavoriteRole,
    IsOwnerRole,
    HasLyricsRole,
    IsSharedRole,
    CreatedAtRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setSongs(const QList<SongModel>& songs);
  const QList<SongModel>& songs() const { return songs_; }
  int count() const { return static_cast<int>(songs_.size()); }

Q_SIGNALS:
  void countChanged();

private:
  QList<SongModel> songs_;
};

}  // namespace orvane
