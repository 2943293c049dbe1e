#pragma once

#include "core/view/keyed_rows_model.h"
#include "core/view/view_model.h"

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
  // Rows of songId, name, progress (0 to 1), percentText, color.
  Q_PROPERTY(QAbstractListModel* running READ runningModel CONSTANT)
  // Rows of songId, name, subtitle, cover (a file address or empty), color, current, playing.
  Q_PROPERTY(QAbstractListModel* saved READ savedModel CONSTANT)
public:
  explicit DownloadsScreenViewModel(QObject* parent = nullptr);

  bool supported();
  bool hasSaved();
  bool isEmpty();
  QString summary();
  KeyedRowsModel* runningModel() { return &running_; }
  KeyedRowsModel* savedModel() { return &saved_; }
  // What the rows show now.
  QList<QVariantMap> running();
  QList<QVariantMap> saved();

  Q_INVOKABLE void play(int row);
  Q_INVOKABLE void cancel(const QString& songId);
  Q_INVOKABLE void remove(const QString& songId);
  // After the confirmation.
  Q_INVOKABLE void removeAll();

Q_SIGNALS:
  void changed();

protected:
  void onAttached() override;

private:
  // Row by row, so the list keeps its place while downloads progress and songs play.
  void _updateRows();

  KeyedRowsModel running_;
  KeyedRowsModel saved_;
};

}  // namespace orvane
