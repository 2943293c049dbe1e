#pragma once

#include "page_stack_model.h"
#include "route_table.h"

#include <QObject>
#include <QQmlEngine>

#include <qcoro/qcorotask.h>

#include <array>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace orvane {

// The one router: full-window screens on one stack (the shell with its tabs counts as one of
// them), and one stack per tab kept side by side while the shell is shown; replacing the shell
// (going to the sign-in screens, say) ends its tab stacks too. A guard decides before every
// navigation, and again on refresh(), where the user may be.
class AppRouter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Held by appRouterProvider")
  Q_PROPERTY(PageStackModel* pages READ pages CONSTANT)
  Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
  Q_PROPERTY(QString location READ location NOTIFY locationChanged)
  Q_PROPERTY(bool shellShown READ shellShown NOTIFY locationChanged)
  // Whether a back arrow has somewhere to go: the full-window stack, or the shown tab's stack.
  Q_PROPERTY(bool canPop READ canPop NOTIFY canPopChanged)
public:
  static inline const QString shellPath = QStringLiteral("shell");
  using Guard = std::function<std::optional<QString>(const QString& location, const QVariant& extra)>;

  explicit AppRouter(QObject* parent = nullptr);

  void setGuard(Guard guard) { guard_ = std::move(guard); }

  PageStackModel* pages() { return &pages_; }
  Q_INVOKABLE orvane::PageStackModel* tabPages(int tab) { return &tabs_.at(static_cast<size_t>(tab)); }
  int currentTab() const { return currentTab_; }
  QString location() const;
  // True while the main screens (tabs, bottom bar) are what the window shows.
  bool shellShown() const { return pages_.top() && pages_.top()->path == shellPath; }

  // Replaces the current location, and with it the stack, by path.
  Q_INVOKABLE void go(const QString& path, const QVariant& extra = {});
  // Opens path above the current screen.
  Q_INVOKABLE void push(const QString& path, const QVariant& extra = {});
  // As push, and waits until that screen is closed; gives what it was closed with.
  QCoro::Task<QVariant> pushForResult(QString path, QVariant extra = {});
  Q_INVOKABLE void pop(const QVariant& result = {});
  bool canPop() const;
  // Back as the user asks for it (the back arrow, Escape): pops, unless the top screen holds
  // back because leaving would lose its work; then it is asked instead (leaveAsked) and decides.
  Q_INVOKABLE void back();
  // Set by the top screen while leaving it would lose work; any navigation lets go of it.
  Q_INVOKABLE void holdBack(bool held) { backHeld_ = held; }
  // Shows a tab as it was left, or from its first screen when initialLocation is true.
  Q_INVOKABLE void switchTab(int tab, bool initialLocation);

  // Runs the guard again on the current location (the session changed).
  void refresh();

Q_SIGNALS:
  void currentTabChanged();
  void locationChanged();
  void canPopChanged();
  void leaveAsked();

private:
  // A pushForResult waiting for its screen to close.
  struct ResultWait {
    std::optional<QVariant> result;
    std::coroutine_handle<> waiting;
  };
  void closed(quint64 key, const QVariant& result);

  // The address after the guard, or none when there is nowhere to go.
  std::optional<QString> guarded(const QString& path, const QVariant& extra) const;
  quint64 open(const QString& path, const QVariant& extra, bool replace);
  void setCurrentTab(int tab);
  void announceClosed(const QList<Page>& pages);

  Guard guard_;
  PageStackModel pages_;
  std::array<PageStackModel, RouteTable::tabCount> tabs_;
  int currentTab_ = 0;
  quint64 nextKey_ = 1;
  std::unordered_map<quint64, std::shared_ptr<ResultWait>> waits_;
  QString lastLocation_;
  bool lastCanPop_ = false;
  bool backHeld_ = false;
};

}  // namespace orvane
