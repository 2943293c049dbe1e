#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

namespace orvane {

// One screen on a navigation stack.
struct Page {
  QString path;
  QVariant extra;
  quint64 key = 0;  // tells two visits of the same address apart
};

// A navigation stack for QML: pages are added and removed at the top, so the screens below keep
// their state (scroll position, typed text) while others open above them.
class PageStackModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the router")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
  enum Role { PathRole = Qt::UserRole + 1, ScreenRole, ExtraRole, RouteIdRole, KeyRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(pages_.size()); }
  // One page's roles by name, for QML.
  Q_INVOKABLE QVariantMap page(int row) const;
  const QList<Page>& pages() const { return pages_; }
  const Page* top() const { return pages_.isEmpty() ? nullptr : &pages_.last(); }

  void push(Page page);
  Page pop();
  // Makes the stack hold exactly these addresses; pages that stay at the bottom are kept as they
  // are. Returns the pages that were removed.
  QList<Page> reset(const QList<Page>& pages);

Q_SIGNALS:
  void countChanged();

private:
  QList<Page> pages_;
};

}  // namespace orvane
