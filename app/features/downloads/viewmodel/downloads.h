#pragma once

#include "features/downloads/repositories/downloads_storage.h"

#include "core/state/state.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <QSet>

#include <optional>

namespace orvane {

// A download in progress: its song and how far it is (0 until the first report).
struct ActiveDownload {
  SongModel song;
  double progress = 0;
};

struct DownloadsState {
  // The signed-in user's saved songs, newest first.
  QList<DownloadedSong> items;
  // Downloads in progress by song id, in the order they started.
  QList<std::pair<QString, ActiveDownload>> active;

  bool isDownloaded(const QString& songId) const;
  bool isDownloading(const QString& songId) const;
};

// What the app knows of the songs saved on this device for the signed-in user, and the way to
// save, cancel and remove them. Rebuilt when the user changes: downloads of the previous user run
// on but no longer touch this state.
class Downloads final : public state::Holder<DownloadsState> {
public:
  DownloadsState build() override;

  // False when this device has no downloads store.
  bool isSupported() const { return storage_ != nullptr; }
  // The saved audio or cover of the song, or none.
  std::optional<QString> audioPathFor(const QString& songId) const;
  std::optional<QString> thumbnailPathFor(const QString& songId) const;
  // The saved cover when this device has one, else the server's: a saved song plays offline.
  QUrl coverFor(const SongModel& song) const;
  // Saves the song; gives the message to show, or none (saved, cancelled, or already there).
  QCoro::Task<std::optional<QString>> download(SongModel song);
  // Asks the running download of the song to stop at its next chunk.
  void cancel(const QString& songId);
  QCoro::Task<> remove(QString songId);
  QCoro::Task<> removeAll();
  // How often everything was removed: a playlist being saved stops when it changes.
  int removalsOfAll() const { return removalsOfAll_; }
  // Keeps the saved copies' record in step with an edited song.
  QCoro::Task<> replaceSong(SongModel song);

private:
  // The saved song of that id, with a store and a user to find it in.
  std::optional<DownloadedSong> itemFor(const QString& songId) const;
  void setProgress(const SongModel& song, double progress);

  std::shared_ptr<DownloadsStorage> storage_;
  std::optional<QString> userId_;
  QSet<QString> cancelRequests_;
  int removalsOfAll_ = 0;
};

// The store opened at start-up; none (null) when downloads are not available on this device.
inline const state::ValueCell<DownloadsStorage> downloadsStorageProvider{
    QStringLiteral("downloadsStorageProvider"), state::Lifetime::KeptAlive,
    [](state::Ref&) { return std::shared_ptr<DownloadsStorage>(); }};

// The HTTP client of the downloads, made on first use.
inline const state::ValueCell<QNetworkAccessManager> downloadClientProvider{
    QStringLiteral("downloadClientProvider"), state::Lifetime::KeptAlive,
    [](state::Ref&) { return std::make_shared<QNetworkAccessManager>(); }};

inline const state::HolderCell<Downloads> downloadsProvider{QStringLiteral("downloadsProvider"), state::Lifetime::KeptAlive};

}  // namespace orvane
