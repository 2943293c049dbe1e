#pragma once

#include "core/view/view_model.h"

#include <QVariantList>

namespace orvane {

// "/library/downloads": the downloads running and the songs saved on this device, to play,
// cancel and remove.
class DownloadsScreenViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool supported READ supported NOTIFY changed)
  Q_PROPERTY(bool hasSaved READ hasSaved NOTIFY changed)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
  // "3 songs · 12.4 MB"
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  // Each: songId, name, progress (0 to 1), percentText, color.
  Q_PROPERTY(QVariantList running READ running NOTIFY changed)
  // Each: songId, name, subtitle, cover (a file address or empty), color, current, playing.
  Q_PROPERTY(QVariantList saved READ saved NOTIFY changed)
public:
  using ViewModel::ViewModel;

  bool supported();
  bool hasSaved();
  bool isEmpty();
  QString summary();
  QVariantList running();
  QVariantList saved();

  Q_INVOKABLE void play(int row);
  Q_INVOKABLE void cancel(const QString& songId);
  Q_INVOKABLE void remove(const QString& songId);
  // After the confirmation.
  Q_INVOKABLE void removeAll();

Q_SIGNALS:
  void changed();

protected:
  void onAttached() override;
};

}  // namespace orvane
