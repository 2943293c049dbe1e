#pragma once

#include "core/files/picked_file.h"
#include "core/view/view_model.h"

#include <QColor>

#include <optional>

namespace orvane {

// The upload screen: the form (cover, audio, texts, colour) with its checks, filled in from the
// audio's tags where the user left it empty, and the progress of the running upload.
class UploadSongScreenModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString songName READ songName WRITE setSongName NOTIFY formChanged)
  Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY formChanged)
  Q_PROPERTY(QString lyrics READ lyrics WRITE setLyrics NOTIFY formChanged)
  Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY formChanged)
  // An image address for the chosen cover; empty while there is none.
  Q_PROPERTY(QString thumbnailSource READ thumbnailSource NOTIFY formChanged)
  // The audio file's name as the tile shows it; empty while there is none.
  Q_PROPERTY(QString audioLabel READ audioLabel NOTIFY formChanged)
  Q_PROPERTY(QString songNameError READ songNameError NOTIFY errorsChanged)
  Q_PROPERTY(QString artistError READ artistError NOTIFY errorsChanged)
  Q_PROPERTY(QString audioError READ audioError NOTIFY errorsChanged)
  Q_PROPERTY(bool uploading READ uploading NOTIFY uploadChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY uploadChanged)
  Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY uploadChanged)
  // The bar moves without a value while saving, before any progress, and at 0.
  Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY uploadChanged)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY uploadChanged)
  Q_PROPERTY(QString percentText READ percentText NOTIFY uploadChanged)
  Q_PROPERTY(int lyricsLimit READ lyricsLimit CONSTANT)
public:
  static constexpr int maxLyricsCharacters = 20000;
  static inline const QColor startColour = QColor(0x1e, 0x1e, 0x1e);

  using ViewModel::ViewModel;

  QString songName() const { return songName_; }
  void setSongName(const QString& text);
  QString artist() const { return artist_; }
  void setArtist(const QString& text);
  QString lyrics() const { return lyrics_; }
  void setLyrics(const QString& text);
  QColor colour() const { return colour_; }
  void setColour(const QColor& colour);
  QString thumbnailSource() const;
  QString audioLabel() const;
  QString songNameError() const { return songNameError_; }
  QString artistError() const { return artistError_; }
  QString audioError() const { return audioError_; }
  bool uploading();
  bool saving();
  QString progressTitle();
  bool progressIndeterminate();
  double progressValue();
  QString percentText();
  int lyricsLimit() const { return maxLyricsCharacters; }

  Q_INVOKABLE void selectImage();
  Q_INVOKABLE void selectAudio();
  // The check mark: validates, then uploads when the form is complete.
  Q_INVOKABLE void uploadSong();
  Q_INVOKABLE void cancelUpload();
  Q_INVOKABLE void resetForm();

Q_SIGNALS:
  void formChanged();
  void errorsChanged();
  void uploadChanged();

protected:
  void onAttached() override;

private:
  QCoro::Task<> _selectImage();
  QCoro::Task<> _selectAudio();
  QCoro::Task<> _fillFromTags(PickedFile audio, quint64 pick);
  bool _validate();
  void clearError(QString& error);

  QString songName_;
  QString artist_;
  QString lyrics_;
  QColor colour_ = startColour;
  std::optional<PickedFile> thumbnail_;
  QByteArray thumbnailPreview_;
  std::optional<PickedFile> audio_;
  quint64 audioPicks_ = 0;
  QString songNameError_;
  QString artistError_;
  QString audioError_;
};

}  // namespace orvane
