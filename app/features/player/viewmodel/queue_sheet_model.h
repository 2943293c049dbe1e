#pragma once

#include "features/songs/viewmodel/song_list_model.h"

#include "core/view/view_model.h"

namespace orvane {

// The queue sheet: the queue's songs in its own order (also under shuffle), the current one
// marked with whether it plays. A tap plays a song, or toggles the current one.
class QueueSheetModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(SongListModel* songs READ songs CONSTANT)
  Q_PROPERTY(QString currentId READ currentId NOTIFY playerChanged)
  Q_PROPERTY(bool currentPlays READ currentPlays NOTIFY playerChanged)
public:
  using ViewModel::ViewModel;

  SongListModel* songs() { return &songs_; }
  QString currentId();
  bool currentPlays();

  Q_INVOKABLE void playAt(int row);

Q_SIGNALS:
  void playerChanged();

protected:
  void onAttached() override;

private:
  SongListModel songs_;
};

}  // namespace orvane
