/*
 * Shows a stack of Page records to QML as a list model. It finds each page's screen and route id
 * through RouteTable when data() is asked. push and pop change only the top row and send the
 * matching row and count signals; reset is built from them.
 */
#include "page_stack_model.h"

#include "route_table.h"

namespace orvane {

int PageStackModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : count();
}

QVariant PageStackModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= count())
    return {};
  const Page& page = pages_[index.row()];
  // Matching runs on every call, so a path that no route matches gives an empty screen and
  // routeId.
  const auto match = RouteTable::match(page.path);
  switch (role) {
  case PathRole: return page.path;
  case ScreenRole: return match ? QVariant(match->route->screen) : QVariant();
  case ExtraRole: return page.extra;
  case RouteIdRole: return match ? QVariant(match->id) : QVariant();
  case KeyRole: return page.key;
  default: return {};
  }
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
  return {{PathRole, "path"}, {ScreenRole, "screen"}, {ExtraRole, "extra"}, {RouteIdRole, "routeId"}, {KeyRole, "pageKey"}};
}

QVariantMap PageStackModel::page(int row) const
{
  QVariantMap values;
  const auto names = roleNames();
  for (auto it = names.begin(); it != names.end(); ++it)
    values.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
  return values;
}

void PageStackModel::push(Page page)
{
  beginInsertRows({}, count(), count());
  pages_.append(std::move(page));
  endInsertRows();
  Q_EMIT countChanged();
}

Page PageStackModel::pop()
{
  // Expects a non-empty stack: count() - 1 is the top row.
  beginRemoveRows({}, count() - 1, count() - 1);
  Page page = pages_.takeLast();
  endRemoveRows();
  Q_EMIT countChanged();
  return page;
}

QList<Page> PageStackModel::reset(const QList<Page>& pages)
{
  qsizetype kept = 0;
  // Pages are kept while both path and extra equal the new list's, and kept pages keep their old
  // keys. For example, old [/a, /b, /c] and new [/a, /d] keep 1, pop /c and /b, then push /d.
  while (kept < pages_.size() && kept < pages.size() && pages_[kept].path == pages[kept].path &&
         pages_[kept].extra == pages[kept].extra)
    ++kept;
  QList<Page> removed;
  while (count() > kept)
    removed.prepend(pop());
  for (qsizetype i = kept; i < pages.size(); ++i)
    push(pages[i]);
  return removed;
}

}  // namespace orvane
