#pragma once

#include <QAbstractListModel>
#include <QVariantMap>

namespace orvane {

// Rows given as maps of the same keys, one of which names each row. A new list of rows is
// followed row by row: rows that go are removed, new ones inserted, moved ones moved and changed
// ones reported as changed, so a view keeps its scroll position and current row while, say, a
// download's progress changes. The other keys are the roles.
class KeyedRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
  KeyedRowsModel(QString key, QStringList roles, QObject* parent = nullptr);

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<QVariantMap>& rows() const { return rows_; }
  void setRows(const QList<QVariantMap>& rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
  void countChanged();

private:
  int rowOf(const QVariant& key, int from) const;

  QString key_;
  QStringList roles_;
  QList<QVariantMap> rows_;
};

}  // namespace orvane
