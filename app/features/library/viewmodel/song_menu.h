#pragma once

#include "features/songs/model/song_model.h"

#include "core/view/view_model.h"

#include <QList>
#include <QVariantList>

namespace orvane {

// What the device knows of a song's saved copy.
struct SavedCopy {
  bool supported = false;
  bool saved = false;
  bool downloading = false;
};

enum class SongMenuAction { download, removeDownload, cancelDownload, addToPlaylist, removeFromPlaylist, edit, share, stopSharing, remove };

// The actions a song's menu offers this user on this device, in menu order.
QList<SongMenuAction> songMenuActions(const SongModel& song, SavedCopy copy, bool removableFromPlaylist);

// The "More" menu of one song: its items, and what choosing one does and says.
class SongMenuViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant song READ song WRITE setSong NOTIFY songChanged)
  Q_PROPERTY(QVariantList items READ items NOTIFY songChanged)
  Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
  // On a playlist's screen the menu also offers to take the song out of it.
  Q_PROPERTY(bool removableFromPlaylist MEMBER removableFromPlaylist_ NOTIFY songChanged)
public:
  using ViewModel::ViewModel;

  QVariant song() const { return QVariant::fromValue(song_); }
  void setSong(const QVariant& song);
  QString songName() const { return song_.songName; }
  // Each item: action (its number), label, icon, danger.
  QVariantList items();

  Q_INVOKABLE void share();
  Q_INVOKABLE void stopSharing();
  // After the confirmation dialog said yes.
  Q_INVOKABLE void remove();
  // With the edit dialog's changes (empty fields: unchanged).
  Q_INVOKABLE void saveChanges(const QVariantMap& changes);
  Q_INVOKABLE void download();
  Q_INVOKABLE void removeDownload();
  Q_INVOKABLE void cancelDownload();

Q_SIGNALS:
  void songChanged();

protected:
  // The download item follows the song's saved copy while the menu exists.
  void onAttached() override;

private:
  QCoro::Task<> _share(SongModel song);
  QCoro::Task<> _download(SongModel song);
  SongModel song_;
  bool removableFromPlaylist_ = false;
};

}  // namespace orvane
