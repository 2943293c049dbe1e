/*
 * Routes the app between full-window pages on pages_ and one stack per tab, shown only while the
 * shell page is on top. Every navigation goes through open(), which runs the guard. It then pushes
 * or replaces on pages_, or fills a tab stack and makes sure the shell sits at the bottom of
 * pages_. Each page gets a key from nextKey_; when a page leaves a stack, closed() resumes a
 * pushForResult waiting on that key. One lambda, connected to every stack's count and to tab
 * changes, emits locationChanged and canPopChanged only when the computed value differs from the
 * cached one.
 */
#include "app_router.h"

namespace orvane {

AppRouter::AppRouter(QObject* parent) : QObject(parent)
{
  const auto announce = [this] {
    if (const QString now = location(); now != lastLocation_) {
      lastLocation_ = now;
      Q_EMIT locationChanged();
    }
    if (const bool now = canPop(); now != lastCanPop_) {
      lastCanPop_ = now;
      Q_EMIT canPopChanged();
    }
  };
  connect(&pages_, &PageStackModel::countChanged, this, announce);
  // The stacks are members: QML must never take them over (it would delete them).
  QQmlEngine::setObjectOwnership(&pages_, QQmlEngine::CppOwnership);
  for (PageStackModel& tab : tabs_) {
    QQmlEngine::setObjectOwnership(&tab, QQmlEngine::CppOwnership);
    connect(&tab, &PageStackModel::countChanged, this, announce);
  }
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  connect(this, &AppRouter::currentTabChanged, this, announce);
}

QString AppRouter::location() const
{
  const Page* top = pages_.top();
  if (!top)
    return {};
  if (top->path != shellPath)
    return top->path;
  // In the shell, the location is the top of the current tab, or empty when that tab has no pages.
  const Page* tabTop = tabs_.at(static_cast<size_t>(currentTab_)).top();
  return tabTop ? tabTop->path : QString();
}

std::optional<QString> AppRouter::guarded(const QString& path, const QVariant& extra) const
{
  QString target = path;
  // A redirect leads to a location the guard allows; the bound only stops a faulty guard.
  for (int hops = 0; guard_ && hops < 4; ++hops) {
    const auto redirect = guard_(target, extra);
    if (!redirect)
      break;
    target = *redirect;
  }
  // A target with no route means no navigation, and open() returns key 0.
  if (!RouteTable::match(target))
    return std::nullopt;
  return target;
}

void AppRouter::setCurrentTab(int tab)
{
  if (tab == currentTab_)
    return;
  currentTab_ = tab;
  Q_EMIT currentTabChanged();
}

void AppRouter::announceClosed(const QList<Page>& pages)
{
  // Dropped pages count as closed with an empty result, so their waiters resume with an empty
  // QVariant.
  for (const Page& page : pages)
    closed(page.key, {});
}

void AppRouter::closed(quint64 key, const QVariant& result)
{
  const auto found = waits_.find(key);
  if (found == waits_.end())
    return;
  // The copy keeps the wait alive after the erase. The entry goes before resuming, because the
  // resumed coroutine may navigate and change waits_.
  const std::shared_ptr<ResultWait> wait = found->second;
  waits_.erase(found);
  wait->result = result;
  // With no handle yet, the result stays stored for await_ready to find.
  if (wait->waiting)
    wait->waiting.resume();
}

quint64 AppRouter::open(const QString& path, const QVariant& extra, bool replace)
{
  const auto target = guarded(path, extra);
  if (!target)
    return 0;
  backHeld_ = false;
  const RouteMatch match = *RouteTable::match(*target);
  const bool redirected = *target != path;
  // The extra belongs to the requested path; a redirected page gets none.
  const QVariant pageExtra = redirected ? QVariant() : extra;
  // nextKey_ starts at 1, so key 0 only ever means failure.
  const quint64 key = nextKey_++;

  if (match.route->tab < 0) {
    const Page page{*target, pageExtra, key};
    if (!replace) {
      pages_.push(page);
      return key;
    }
    // Replacing resets the full-window stack to this one page and closes everything that was on
    // it.
    announceClosed(pages_.reset({page}));
    // The shell is gone, and its tabs with it: whoever signs in next starts at the first screens.
    for (PageStackModel& tab : tabs_)
      announceClosed(tab.reset({}));
    setCurrentTab(0);
    return key;
  }

  // A shell location: the shell is (or becomes) the full-window screen under the tab stacks.
  PageStackModel& tab = tabs_.at(static_cast<size_t>(match.route->tab));
  const bool shellOnTop = pages_.top() && pages_.top()->path == shellPath;
  // Pushes onto the tab only when the shell is already shown and the tab has pages; otherwise the
  // tab is rebuilt from the route's chain.
  if (shellOnTop && !replace && tab.count() > 0) {
    tab.push(Page{*target, pageExtra, key});
  } else {
    // A tab shown afresh gets the screens a child route opens above.
    QList<Page> chain;
    for (const QString& step : RouteTable::chain(*target))
      chain.append(Page{step, step == *target ? pageExtra : QVariant(), step == *target ? key : nextKey_++});
    announceClosed(tab.reset(chain));
  }
  if (replace || !shellOnTop) {
    const Page* shell = pages_.pages().isEmpty() ? nullptr : &pages_.pages().first();
    // An existing shell page is kept, with its key, and everything above it is closed; otherwise a
    // new shell page is made.
    announceClosed(pages_.reset({shell && shell->path == shellPath ? *shell : Page{shellPath, {}, nextKey_++}}));
  }
  setCurrentTab(match.route->tab);
  return key;
}

void AppRouter::go(const QString& path, const QVariant& extra) { open(path, extra, true); }

void AppRouter::push(const QString& path, const QVariant& extra) { open(path, extra, false); }

QCoro::Task<QVariant> AppRouter::pushForResult(QString path, QVariant extra)
{
  const quint64 key = open(path, extra, false);
  // A rejected or unknown path resolves at once to an empty QVariant.
  if (key == 0)
    co_return QVariant();
  auto wait = std::make_shared<ResultWait>();
  waits_.emplace(key, wait);

  struct UntilClosed {
    std::shared_ptr<ResultWait> wait;
    bool await_ready() const noexcept { return wait->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { wait->waiting = handle; }
    QVariant await_resume() const { return *wait->result; }
  };
  // A named awaiter: GCC 12 destroys braced temporaries inside co_await twice.
  UntilClosed untilClosed{wait};
  const QVariant result = co_await untilClosed;
  co_return result;
}

bool AppRouter::canPop() const
{
  if (pages_.count() > 1)
    return true;
  const Page* top = pages_.top();
  // A tab's root is never popped: the tab needs more than one page.
  return top && top->path == shellPath && tabs_.at(static_cast<size_t>(currentTab_)).count() > 1;
}

void AppRouter::back()
{
  if (!canPop())
    return;
  // The hold is not released here; the screen decides after leaveAsked.
  if (backHeld_)
    Q_EMIT leaveAsked();
  else
    pop();
}

void AppRouter::pop(const QVariant& result)
{
  if (!canPop())
    return;
  backHeld_ = false;
  // The full-window stack pops first; the tab stack pops only when the shell stands alone.
  const Page closedPage = pages_.count() > 1 ? pages_.pop() : tabs_.at(static_cast<size_t>(currentTab_)).pop();
  closed(closedPage.key, result);
}

void AppRouter::switchTab(int tab, bool initialLocation)
{
  if (tab < 0 || tab >= RouteTable::tabCount)
    return;
  PageStackModel& stack = tabs_.at(static_cast<size_t>(tab));
  // A tab never shown starts at its root, even when initialLocation is false.
  if (initialLocation || stack.count() == 0)
    announceClosed(stack.reset({Page{RouteTable::tabRoot(tab), {}, nextKey_++}}));
  setCurrentTab(tab);
}

void AppRouter::refresh()
{
  const QString here = location();
  const Page* top = pages_.top();
  const QVariant extra = top && top->path != shellPath ? top->extra : QVariant();
  // Navigates again when the guard would reject or redirect the current location; with no location
  // yet, it goes to "/splash".
  if (here.isEmpty() || guarded(here, extra) != here)
    go(here.isEmpty() ? QStringLiteral("/splash") : here, extra);
}

}  // namespace orvane
