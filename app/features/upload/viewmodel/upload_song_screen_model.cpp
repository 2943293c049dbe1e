/*
 * Backs the upload screen's form. Setters store each field, announce formChanged and clear that
 * field's error once it changes. Picking audio reads its tags and fills only the fields that are
 * still empty, and a pick counter lets a stale read be dropped. uploadSong validates the form and
 * hands the trimmed texts and the chosen files to the upload holder cell. onAttached watches that
 * cell and the progress cell to emit uploadChanged, and reports success, with a form reset, or
 * failure.
 */
#include "upload_song_screen_model.h"

#include "upload_song_view_model.h"

#include "features/upload/model/audio_tags.h"

#include "core/platform/service_providers.h"
#include "core/widgets/field_validation.h"
#include "core/widgets/file_pickers.h"

#include <QPointer>

#include <cmath>

namespace orvane {

namespace {

const QString songNameHint = QStringLiteral("Song Name");
const QString artistHint = QStringLiteral("Artist Name");
const QString audioHint = QStringLiteral("Pick Song");

}  // namespace

void UploadSongScreenModel::onAttached()
{
  // Either cell changing can alter the progress properties, so both re-announce them through
  // uploadChanged.
  cells().watch(uploadSongViewModelProvider, [this] { Q_EMIT uploadChanged(); });
  cells().watch(uploadProgressProvider, [this] { Q_EMIT uploadChanged(); });
  // The empty start and the loading state are ignored. Only success clears the form, so a failed
  // upload keeps what was typed.
  cells().listen(uploadSongViewModelProvider, [this](const auto&, const std::optional<UploadAttempt>& next) {
    if (!next || next->isLoading())
      return;
    if (next->hasData()) {
      Q_EMIT snackbar(QStringLiteral("Song uploaded successfully!"));
      resetForm();
    } else {
      Q_EMIT snackbar(next->errorMessage());
    }
  });
}

void UploadSongScreenModel::setSongName(const QString& text)
{
  if (text == songName_)
    return;
  songName_ = text;
  Q_EMIT formChanged();
  clearError(songNameError_);
}

void UploadSongScreenModel::setArtist(const QString& text)
{
  if (text == artist_)
    return;
  artist_ = text;
  Q_EMIT formChanged();
  clearError(artistError_);
}

void UploadSongScreenModel::clearError(QString& error)
{
  // A message about a field goes once the user has changed it.
  if (error.isEmpty())
    return;
  error.clear();
  Q_EMIT errorsChanged();
}

void UploadSongScreenModel::setLyrics(const QString& text)
{
  if (text == lyrics_)
    return;
  lyrics_ = text;
  Q_EMIT formChanged();
}

void UploadSongScreenModel::setColour(const QColor& colour)
{
  if (colour == colour_)
    return;
  colour_ = colour;
  Q_EMIT formChanged();
}

QString UploadSongScreenModel::thumbnailSource() const
{
  if (thumbnailPreview_.isEmpty())
    return {};
  // Embeds the preview bytes in a base64 data URL with a generic media type.
  return QStringLiteral("data:application/octet-stream;base64,") + QString::fromLatin1(thumbnailPreview_.toBase64());
}

QString UploadSongScreenModel::audioLabel() const
{
  if (!audio_)
    return {};
  const QString shown = audio_->path().value_or(audio_->name());
  // Keeps the last path segment, split on either kind of slash. For example, "C:\music\a.mp3"
  // gives "a.mp3". With no slash, both searches return -1 and the whole string stays.
  return shown.mid(std::max(shown.lastIndexOf(u'/'), shown.lastIndexOf(u'\\')) + 1);
}

bool UploadSongScreenModel::uploading()
{
  const std::optional<UploadAttempt> attempt = cells().read(uploadSongViewModelProvider);
  return attempt && attempt->isLoading();
}

bool UploadSongScreenModel::saving()
{
  const std::optional<UploadProgress> progress = cells().read(uploadProgressProvider);
  // Saving is the phase after all the audio is sent, when a progress value exists but has no
  // fraction.
  return progress && !progress->fraction;
}

QString UploadSongScreenModel::progressTitle()
{
  return saving() ? QStringLiteral("Saving the song...") : QStringLiteral("Uploading the song...");
}

bool UploadSongScreenModel::progressIndeterminate()
{
  const std::optional<UploadProgress> progress = cells().read(uploadProgressProvider);
  // Example: a fraction of 0.0 at the start is still indeterminate, while 0.25 gives a determinate
  // bar.
  return !progress || !progress->fraction || *progress->fraction == 0.0;
}

double UploadSongScreenModel::progressValue()
{
  const std::optional<UploadProgress> progress = cells().read(uploadProgressProvider);
  return progress ? progress->fraction.value_or(0.0) : 0.0;
}

QString UploadSongScreenModel::percentText()
{
  const std::optional<UploadProgress> progress = cells().read(uploadProgressProvider);
  if (!progress || !progress->fraction)
    return QStringLiteral(" ");
  // The value is floored, so 0.999 shows "99%" and not "100%".
  return QString::number(static_cast<int>(std::floor(*progress->fraction * 100))) + u'%';
}

void UploadSongScreenModel::selectImage() { _selectImage(); }

QCoro::Task<> UploadSongScreenModel::_selectImage()
{
  QPointer<UploadSongScreenModel> self(this);
  auto chooser = cells().read(fileChooserProvider);
  auto choosing = pickImage(*chooser);
  const std::optional<QString> path = co_await std::move(choosing);
  // The screen may have gone while the dialog was open, and a cancelled pick gives no path.
  if (!self || !path)
    co_return;
  const PickedFile image = PickedFile::onDisk(*path);
  // The image is read in full here, so an unreadable file reports its message and leaves the
  // previous cover and its preview as they were.
  try {
    thumbnailPreview_ = image.readAll();
  } catch (const std::exception& error) {
    Q_EMIT snackbar(QString::fromUtf8(error.what()));
    co_return;
  }
  thumbnail_ = image;
  Q_EMIT formChanged();
}

void UploadSongScreenModel::selectAudio() { _selectAudio(); }

QCoro::Task<> UploadSongScreenModel::_selectAudio()
{
  QPointer<UploadSongScreenModel> self(this);
  auto chooser = cells().read(fileChooserProvider);
  auto choosing = pickAudio(*chooser);
  const std::optional<QString> path = co_await std::move(choosing);
  if (!self || !path)
    co_return;
  audio_ = PickedFile::onDisk(*path);
  Q_EMIT formChanged();
  clearError(audioError_);
  // Each pick increments audioPicks_, so a slower tag read for an earlier file finds a different
  // number and leaves the form alone.
  auto filling = _fillFromTags(*audio_, ++audioPicks_);
  co_await std::move(filling);
}

QCoro::Task<> UploadSongScreenModel::_fillFromTags(PickedFile audio, quint64 pick)
{
  QPointer<UploadSongScreenModel> self(this);
  auto reading = readAudioTags(cells().read(audioTagReaderProvider), audio.path());
  const std::optional<AudioTags> tags = co_await std::move(reading);
  // A screen that went away, or an audio file picked since, makes this result stale.
  if (!self || pick != audioPicks_)
    co_return;
  bool filled = false;
  // An empty name takes the title, or else the file name without its extension. Only a title
  // counts as filled from the tags, so a name taken from the file alone raises no snackbar.
  if (songName_.trimmed().isEmpty()) {
    const QString name = tags && tags->title ? *tags->title : nameFromFile(audio.name());
    if (!name.isEmpty())
      songName_ = name;
    filled = tags && tags->title;
  }
  if (artist_.trimmed().isEmpty() && tags && tags->artist) {
    artist_ = *tags->artist;
    filled = true;
  }
  if (lyrics_.trimmed().isEmpty() && tags && tags->lyrics) {
    lyrics_ = *tags->lyrics;
    filled = true;
  }
  // A cover the user picked is never replaced by the embedded one.
  if (!thumbnail_ && tags && tags->cover) {
    thumbnail_ = PickedFile(*tags->cover);
    thumbnailPreview_ = tags->cover->bytes;
    filled = true;
  }
  Q_EMIT formChanged();
  if (filled)
    Q_EMIT snackbar(QStringLiteral("Filled in from the song's tags"));
}

bool UploadSongScreenModel::_validate()
{
  // All three checks run and set their messages together, so every bad field shows its error at
  // once.
  songNameError_ = fieldError(songNameHint, songName_).value_or(QString());
  artistError_ = fieldError(artistHint, artist_).value_or(QString());
  audioError_ = fieldError(audioHint, audio_ ? audio_->name() : QString()).value_or(QString());
  Q_EMIT errorsChanged();
  return songNameError_.isEmpty() && artistError_.isEmpty() && audioError_.isEmpty();
}

void UploadSongScreenModel::uploadSong()
{
  // A second tap while an upload runs is ignored.
  if (uploading())
    return;
  const bool valid = _validate();
  // This check comes after validating so that field errors still show. The thumbnail has no field
  // error of its own, so a missing one is told through the snackbar.
  if (!thumbnail_ || !audio_) {
    Q_EMIT snackbar(QStringLiteral("Select a thumbnail and a song first!"));
    return;
  }
  if (!valid)
    return;
  cells().readHolder(uploadSongViewModelProvider)
      ->uploadSong(artist_.trimmed(), lyrics_, *audio_, colour_, *thumbnail_, songName_.trimmed());
}

void UploadSongScreenModel::cancelUpload() { cells().readHolder(uploadSongViewModelProvider)->cancel(); }

void UploadSongScreenModel::resetForm()
{
  songName_.clear();
  artist_.clear();
  lyrics_.clear();
  thumbnail_.reset();
  thumbnailPreview_.clear();
  audio_.reset();
  colour_ = startColour;
  Q_EMIT formChanged();
}

}  // namespace orvane
