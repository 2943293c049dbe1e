/*
 * Keeps a list model of variant maps in step with a new list by matching rows on one key field,
 * emitting row removals, moves, inserts and changes instead of a reset, so views keep their items.
 * Each role is one map field, numbered from Qt::UserRole in the order of the roles list.
 */
#include "keyed_rows_model.h"

#include <algorithm>

namespace orvane {

KeyedRowsModel::KeyedRowsModel(QString key, QStringList roles, QObject* parent)
    : QAbstractListModel(parent), key_(std::move(key)), roles_(std::move(roles))
{
}

int KeyedRowsModel::rowOf(const QVariant& key, int from) const
{
  // Searches only from the given row on, because rows above it are already settled.
  for (int row = from; row < count(); ++row) {
    if (rows_[row].value(key_) == key)
      return row;
  }
  return -1;
}

void KeyedRowsModel::setRows(const QList<QVariantMap>& next)
{
  const int countBefore = count();
  // Rows whose key is gone, from the end so the rows before keep their numbers.
  for (int row = count() - 1; row >= 0; --row) {
    const QVariant key = rows_[row].value(key_);
    const bool stays = std::any_of(next.begin(), next.end(), [&](const QVariantMap& wanted) { return wanted.value(key_) == key; });
    if (!stays) {
      beginRemoveRows({}, row, row);
      rows_.removeAt(row);
      endRemoveRows();
    }
  }
  // Then row by row: in place, moved up from further down, or new.
  for (int row = 0; row < next.size(); ++row) {
    const QVariantMap& wanted = next[row];
    // Searching from the current row leaves placed rows alone; a key repeated in the new list
    // takes a later old row with that key, or a new row.
    const int found = rowOf(wanted.value(key_), row);
    if (found < 0) {
      beginInsertRows({}, row, row);
      rows_.insert(row, wanted);
      endInsertRows();
      continue;
    }
    if (found != row) {
      // Qt's destination is the row the moved row lands before; found is below row here, so row
      // itself is that position.
      beginMoveRows({}, found, found, {}, row);
      rows_.move(found, row);
      endMoveRows();
    }
    if (rows_[row] != wanted) {
      rows_[row] = wanted;
      Q_EMIT dataChanged(index(row), index(row));
    }
  }
  // Left over only when the old rows repeated a key.
  if (count() > next.size()) {
    beginRemoveRows({}, static_cast<int>(next.size()), count() - 1);
    rows_.resize(next.size());
    endRemoveRows();
  }
  if (count() != countBefore)
    Q_EMIT countChanged();
}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const
{
  // Role Qt::UserRole + n reads the field named roles_[n]; any other role gives an empty value.
  const int column = role - Qt::UserRole;
  if (!index.isValid() || index.row() >= count() || column < 0 || column >= roles_.size())
    return {};
  return rows_[index.row()].value(roles_[column]);
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
  QHash<int, QByteArray> names;
  for (int column = 0; column < roles_.size(); ++column)
    names.insert(Qt::UserRole + column, roles_[column].toUtf8());
  return names;
}

}  // namespace orvane
