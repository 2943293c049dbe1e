#pragma once

#include "core/view/view_model.h"

#include <QColor>
#include <QUrl>

namespace orvane {

// A foreground that reads on the colour: near-black on a light one, white on a dark one.
bool isLightColor(const QColor& color);

// The mini player above the tabs: the current song, its heart, play and pause, and how far it is.
class MiniPlayerViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY songChanged)
  Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
  Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
  Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl NOTIFY songChanged)
  Q_PROPERTY(QColor songColor READ songColor NOTIFY songChanged)
  Q_PROPERTY(QColor foreground READ foreground NOTIFY songChanged)
  Q_PROPERTY(QColor artistColor READ artistColor NOTIFY songChanged)
  Q_PROPERTY(QColor trackColor READ trackColor NOTIFY songChanged)
  Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY songChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY playerChanged)
  Q_PROPERTY(bool waiting READ waiting NOTIFY playerChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
  using ViewModel::ViewModel;

  bool shown();
  QString songName();
  QString artist();
  QUrl thumbnailUrl();
  QColor songColor();
  QColor foreground();
  QColor artistColor();
  QColor trackColor();
  bool isFavorite();
  bool playing();
  bool waiting();
  double progress();

  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void toggleFavorite();
  Q_INVOKABLE void openPlayer();

Q_SIGNALS:
  void songChanged();
  void playerChanged();
  void progressChanged();

protected:
  void onAttached() override;
};

}  // namespace orvane
