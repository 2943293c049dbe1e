/*
 * Tests the state container. Cells are built lazily on the first read and cached, overrides
 * replace their creation, and holders notify watchers and listeners when their state changes. A
 * cell that watches another is disposed and rebuilt when the other changes. Lifetime::Dropped
 * cells are disposed once nothing watches them, but only after the current event-loop work. Keyed
 * cells hold one instance per key, async cells report loading while offering their previous value
 * and retry failures on a doubling schedule, and the lifetime handle expires before cells are
 * disposed. Every container runs on a VirtualClock through a clockProvider override, so time moves
 * only when a test advances it.
 */
#include "core/state/state.h"

#include "support/event_loop.h"
#include "support/virtual_clock.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace orvane;
using namespace orvane::state;
using orvane::testing::flushEvents;
using orvane::testing::VirtualClock;

namespace {

// Plain value for ValueCell tests; the identity of the shared pointer shows whether a cell was
// rebuilt.
struct Counter {
  int value = 0;
};

// A holder whose state compares by value.
class Count final : public Holder<int> {
public:
  // Starts at 0; states are compared with int's operator==, so setting the same value again
  // notifies nobody.
  int build() override { return 0; }
  void set(int value) { setState(value); }
};

// A state without operator==: every replacement is a change.
struct Opaque {
  int value = 0;
};
class OpaqueHolder final : public Holder<Opaque> {
public:
  Opaque build() override { return {}; }
  // Wraps the number, so even the same number gives a state the container cannot compare with the
  // last one.
  void set(int value) { setState(Opaque{value}); }
};

// Declared once for several tests; each fixture's new container builds its own instance.
const HolderCell<Count> countProvider{QStringLiteral("countProvider"), Lifetime::KeptAlive};
const HolderCell<OpaqueHolder> opaqueProvider{QStringLiteral("opaqueProvider"), Lifetime::KeptAlive};

struct Fixture : ::testing::Test {
  QStringList events;  // outlives the container, so dispose callbacks may record into it
  // Shared with the container through the clockProvider override, so tests can advance time while
  // cells sleep on it.
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::unique_ptr<Container> container =
      std::make_unique<Container>(std::vector{overrideWith(clockProvider, std::shared_ptr<Clock>(clock))});

  // Disposal runs callbacks that tests point at their own locals and members.
  void TearDown() override { container.reset(); }
};

using ContainerTest = Fixture;

TEST_F(ContainerTest, CreatesCellsLazilyAndOnce)
{
  int creations = 0;
  // A cell declared inside the test with a capturing factory; creations counts how often the
  // factory runs.
  const ValueCell<Counter> counterProvider{QStringLiteral("counterProvider"), Lifetime::KeptAlive,
                                           [&](Ref&) {
                                             ++creations;
                                             return std::make_shared<Counter>();
                                           }};
  // Declaring the cell builds nothing; the first read runs the factory, and the second returns the
  // same shared pointer.
  EXPECT_EQ(creations, 0);
  auto first = container->read(counterProvider);
  auto second = container->read(counterProvider);
  EXPECT_EQ(creations, 1);
  EXPECT_EQ(first, second);
}

TEST_F(ContainerTest, OverridesReplaceCreationAndMissingOnesFailWithTheCellName)
{
  // A cell with no factory: reading it without an override throws ProgrammingFault, whose message
  // starts with the cell name.
  const auto sessionStore = ValueCell<Counter>::mustBeOverridden(QStringLiteral("authLocalRepositoryProvider"));
  try {
    container->read(sessionStore);
    FAIL() << "reading a must-be-overridden cell without override succeeded";
  } catch (const ProgrammingFault& fault) {
    EXPECT_STREQ(fault.what(), "authLocalRepositoryProvider must be overridden");
  }

  auto fixed = std::make_shared<Counter>(Counter{7});
  // A second container built with the override returns exactly the instance it was given.
  Container overridden({overrideWith(sessionStore, fixed)});
  EXPECT_EQ(overridden.read(sessionStore), fixed);
}

TEST_F(ContainerTest, EqualStatesNotifyNobodyButStatesWithoutEqualityAlwaysDo)
{
  // A Consumer subscribes through the container, and its callbacks run on each change that is
  // notified.
  Consumer consumer(*container);
  int countChanges = 0;
  int opaqueChanges = 0;
  consumer.watch(countProvider, [&] { ++countChanges; });
  consumer.watch(opaqueProvider, [&] { ++opaqueChanges; });

  auto count = container->readHolder(countProvider);
  // 0 over the built 0, then 1, then 1 again: only the change to 1 notifies, so countChanges ends
  // at 1.
  count->set(0);
  count->set(1);
  count->set(1);
  EXPECT_EQ(countChanges, 1);

  auto opaque = container->readHolder(opaqueProvider);
  // Both sets of Opaque{0} notify, since Opaque has no operator==, so opaqueChanges ends at 2.
  opaque->set(0);
  opaque->set(0);
  EXPECT_EQ(opaqueChanges, 2);
}

TEST_F(ContainerTest, WatchingCellIsRebuiltAfterDisposingItsPreviousBuild)
{
  const ValueCell<Counter> doubledProvider{QStringLiteral("doubledProvider"), Lifetime::KeptAlive,
                                           [this](Ref& ref) {
                                             // ref.watch records a dependency, so a change of
                                             // countProvider disposes this build and runs the
                                             // factory again.
                                             const int count = ref.watch(countProvider);
                                             events << QStringLiteral("build %1").arg(count);
                                             // The dispose callback keeps the count of its own
                                             // build, so the events show which build was disposed.
                                             ref.onDispose([this, count] {
                                               events << QStringLiteral("dispose %1").arg(count);
                                             });
                                             return std::make_shared<Counter>(Counter{count * 2});
                                           }};
  Consumer consumer(*container);
  consumer.watch(doubledProvider, [] {});
  // Setting 3 disposes the build made with 0 before building with 3, so the value becomes 6 and
  // the events come in that order.
  container->readHolder(countProvider)->set(3);
  EXPECT_EQ(container->read(doubledProvider)->value, 6);
  EXPECT_EQ(events, (QStringList{QStringLiteral("build 0"), QStringLiteral("dispose 0"), QStringLiteral("build 3")}));
}

TEST_F(ContainerTest, ListenersGetPreviousAndNextStateWithoutRebuildingTheCaller)
{
  Consumer consumer(*container);
  std::vector<std::pair<int, int>> changes;
  // listen receives the previous and next state of each change without rebuilding the consumer.
  consumer.listen(countProvider, [&](int previous, int next) { changes.emplace_back(previous, next); });
  container->readHolder(countProvider)->set(4);
  container->readHolder(countProvider)->set(9);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 4}, {4, 9}}));
}

// Dropped cells ----------------------------------------------------------------------------------

struct DroppedCells : Fixture {
  int builds = 0;
  int disposals = 0;
  // A Dropped cell whose builds and disposals are counted on the fixture, so tests can see whether
  // an instance survived.
  const ValueCell<Counter> droppedProvider{QStringLiteral("droppedProvider"), Lifetime::Dropped,
                                           [this](Ref& ref) {
                                             ++builds;
                                             ref.onDispose([this] { ++disposals; });
                                             return std::make_shared<Counter>();
                                           }};
};

TEST_F(DroppedCells, WatcherReplacedWithinTheSameUpdateKeepsTheInstance)
{
  auto first = std::make_unique<Consumer>(*container);
  auto instance = first->watch(droppedProvider, [] {});
  // The only watcher leaves, but a new one arrives before the event loop runs, so the queued
  // disposal finds the cell watched again and keeps it.
  first.reset();
  Consumer second(*container);
  EXPECT_EQ(second.watch(droppedProvider, [] {}), instance);
  // flushEvents runs the queued work in which an unwatched Dropped cell is disposed.
  flushEvents();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(disposals, 0);
  EXPECT_EQ(container->read(droppedProvider), instance);
}

TEST_F(DroppedCells, GoesAfterTheCurrentWorkOnceNothingWatchesAndStartsAfreshOnNextUse)
{
  auto consumer = std::make_unique<Consumer>(*container);
  consumer->watch(droppedProvider, [] {});
  consumer.reset();
  EXPECT_EQ(disposals, 0) << "disposal must wait for the current piece of work";
  flushEvents();
  EXPECT_EQ(disposals, 1);

  // A read after disposal builds a fresh instance, which is the second build.
  container->read(droppedProvider);
  EXPECT_EQ(builds, 2);
}

TEST_F(DroppedCells, OnlyReadInstanceIsNoLongerMountedAfterTheCurrentWork)
{
  const HolderCell<Count> droppedCount{QStringLiteral("droppedCount"), Lifetime::Dropped};
  // A read alone does not keep a Dropped holder: it stays mounted until the queued work runs, then
  // it is unmounted.
  auto holder = container->readHolder(droppedCount);
  EXPECT_TRUE(holder->mounted());
  flushEvents();
  EXPECT_FALSE(holder->mounted());
  holder->set(5);  // ignored: a holder that is gone changes nothing
  // The next read builds a new holder whose state starts again at 0.
  EXPECT_EQ(container->read(droppedCount), 0);
}

// Keyed cells ----------------------------------------------------------------------------------

struct Query {
  QString text;
  int scope = 0;
  bool operator==(const Query&) const = default;
  // Orders by text, then scope; together with operator== this makes every field part of the key.
  bool operator<(const Query& other) const { return std::tie(text, scope) < std::tie(other.text, other.scope); }
};

class Echo final : public Holder<QString, Query> {
public:
  // key() is the key this instance was read with, so the state shows which instance answered: {a,
  // 1} builds "a1".
  QString build() override { return key().text + QString::number(key().scope); }
};

TEST_F(ContainerTest, KeyedCellsHoldOneInstancePerKeyComparedByAllParts)
{
  const HolderCell<Echo> echoProvider{QStringLiteral("echoProvider"), Lifetime::KeptAlive};
  // Calling the cell with a key picks that key's instance; {a, 0} and {a, 1} share text but differ
  // in scope, so they are separate instances.
  auto a0 = container->readHolder(echoProvider({QStringLiteral("a"), 0}));
  auto a1 = container->readHolder(echoProvider({QStringLiteral("a"), 1}));
  EXPECT_NE(a0, a1);
  EXPECT_EQ(container->readHolder(echoProvider({QStringLiteral("a"), 0})), a0);
  EXPECT_EQ(container->read(echoProvider({QStringLiteral("a"), 1})), QStringLiteral("a1"));

  // invalidateAll unmounts the instance of every key the cell holds.
  container->invalidateAll(echoProvider);
  EXPECT_FALSE(a0->mounted());
  EXPECT_FALSE(a1->mounted());
}

// Asynchronous cells -----------------------------------------------------------------------------

TEST_F(ContainerTest, RebuiltAsyncCellReportsLoadingWhileOfferingItsPreviousValue)
{
  int generation = 0;
  const FutureCell<int> slowProvider{QStringLiteral("slowProvider"), Lifetime::KeptAlive,
                                     [&](Ref& ref) -> QCoro::Task<int> {
                                       // Each build takes the next generation number, so the first
                                       // build gives 10 and the rebuild gives 20.
                                       const int mine = ++generation;
                                       // The sleep waits on the virtual clock, so the build
                                       // finishes only when the test advances 100 ms.
                                       co_await ref.read(clockProvider)->sleep(Milliseconds(100));
                                       co_return mine * 10;
                                     }};
  Consumer consumer(*container);
  std::vector<Loadable<int>> seen;
  consumer.listen(slowProvider, [&](const Loadable<int>&, const Loadable<int>& next) { seen.push_back(next); });
  EXPECT_TRUE(container->read(slowProvider).isLoading());
  clock->advance(Milliseconds(100));
  ASSERT_TRUE(container->read(slowProvider).hasData());

  // After invalidate the cell is loading again, yet value() still offers the previous 10.
  container->invalidate(slowProvider);
  const auto reloading = container->read(slowProvider);
  EXPECT_TRUE(reloading.isLoading());
  ASSERT_NE(reloading.value(), nullptr);
  EXPECT_EQ(*reloading.value(), 10);
  clock->advance(Milliseconds(100));
  EXPECT_EQ(*container->read(slowProvider).valueOrNone(), 20);
  EXPECT_EQ(seen.size(), 3u);  // data(10), loading offering 10, data(20)
}

TEST_F(ContainerTest, FailingAsyncBuildIsRetriedOnTheDoublingScheduleThenStaysInError)
{
  std::vector<Milliseconds> buildTimes;
  const FutureCell<int> failingProvider{QStringLiteral("failingProvider"), Lifetime::KeptAlive,
                                        [&](Ref&) -> QCoro::Task<int> {
                                          // Records the virtual time of each attempt; the gaps
                                          // between attempts are the retry waits.
                                          buildTimes.push_back(clock->elapsed());
                                          throw std::runtime_error("server down");
                                          co_return 0;
                                        }};
  Consumer consumer(*container);
  // watch returns a loading state with no error, and the error only appears after the queued work
  // has run.
  EXPECT_EQ(consumer.watch(failingProvider, [] {}).errorMessage(), QString()) << "even a failure arrives after loading";
  flushEvents();
  // While retries go on, the cell stays loading but carries the last error message.
  const auto pending = container->read(failingProvider);
  EXPECT_TRUE(pending.isLoading());
  EXPECT_EQ(pending.errorMessage(), QStringLiteral("server down"));

  // Sixty virtual seconds cover every retry: the waits double from 200 ms to 6400 ms and then stay
  // at 6400, ten in all. After that the cell holds the error and no delay is left pending.
  clock->advance(Milliseconds(60'000));
  std::vector<long long> waits;
  for (size_t i = 1; i < buildTimes.size(); ++i)
    waits.push_back((buildTimes[i] - buildTimes[i - 1]).count());
  EXPECT_EQ(waits, (std::vector<long long>{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400}));
  EXPECT_TRUE(container->read(failingProvider).hasError());
  EXPECT_TRUE(clock->pendingDelays().empty());
}

TEST_F(ContainerTest, ProgrammingFaultsAndPassedOnFailuresAreNotRetried)
{
  int faultBuilds = 0;
  int passOnBuilds = 0;
  // ProgrammingFault and PassOnFailure end in an error without a retry, so each factory runs once
  // even after sixty virtual seconds.
  const FutureCell<int> faultyProvider{QStringLiteral("faultyProvider"), Lifetime::KeptAlive,
                                       [&](Ref&) -> QCoro::Task<int> {
                                         ++faultBuilds;
                                         throw ProgrammingFault(QStringLiteral("bug"));
                                         co_return 0;
                                       }};
  const FutureCell<int> passOnProvider{QStringLiteral("passOnProvider"), Lifetime::KeptAlive,
                                       [&](Ref&) -> QCoro::Task<int> {
                                         ++passOnBuilds;
                                         throw PassOnFailure(QStringLiteral("upstream failed"));
                                         co_return 0;
                                       }};
  container->read(faultyProvider);
  container->read(passOnProvider);
  flushEvents();
  EXPECT_TRUE(container->read(faultyProvider).hasError());
  EXPECT_TRUE(container->read(passOnProvider).hasError());
  clock->advance(Milliseconds(60'000));
  EXPECT_EQ(faultBuilds, 1);
  EXPECT_EQ(passOnBuilds, 1);
}

// An async holder whose operation waits and must not act once its build is replaced.
class Loader final : public AsyncHolder<int> {
public:
  QCoro::Task<int> build() override { co_return 1; }

  QCoro::Task<> slowIncrement()
  {
    // keepAlive holds the holder through the wait; mounted() then tells whether it is still the
    // cell's current build.
    auto alive = keepAlive();
    co_await ref().read(clockProvider)->sleep(Milliseconds(50));
    // The first call's holder was replaced by invalidate, so it returns here and the value stays
    // 1.
    if (!mounted())
      co_return;
    // Only the current holder adds one, taking the value from 1 to 2.
    setState(Loadable<int>::data(*state().valueOrNone() + 1));
  }
};

TEST_F(ContainerTest, OperationOfAReplacedHolderIsNoLongerMountedAfterItsWait)
{
  const AsyncHolderCell<Loader> loaderProvider{QStringLiteral("loaderProvider"), Lifetime::KeptAlive};
  auto holder = container->readHolder(loaderProvider);
  holder->slowIncrement();
  container->invalidate(loaderProvider);
  container->read(loaderProvider);  // rebuilt: a new holder
  clock->advance(Milliseconds(50));
  EXPECT_EQ(*container->read(loaderProvider).valueOrNone(), 1);

  auto current = container->readHolder(loaderProvider);
  current->slowIncrement();
  clock->advance(Milliseconds(50));
  EXPECT_EQ(*container->read(loaderProvider).valueOrNone(), 2);
}

TEST_F(ContainerTest, StreamCellDeliversEventsUntilItsBuildEnds)
{
  // Keeps the sink so the test can push events from outside the build.
  std::function<void(int)> emit;
  bool disconnected = false;
  const StreamCell<int> ticksProvider{QStringLiteral("ticksProvider"), Lifetime::Dropped,
                                      [&](Ref& ref, StreamSink<int> sink) {
                                        emit = [sink](int value) { sink.data(value); };
                                        ref.onDispose([&] { disconnected = true; });
                                      }};
  auto consumer = std::make_unique<Consumer>(*container);
  // Before any event the stream cell is loading, and each sink.data call then becomes its value.
  EXPECT_TRUE(consumer->watch(ticksProvider, [] {}).isLoading());
  emit(3);
  EXPECT_EQ(*container->read(ticksProvider).valueOrNone(), 3);
  // Removing the only watcher of this Dropped cell disposes its build after the queued work, and
  // that runs the onDispose callback.
  consumer.reset();
  flushEvents();
  EXPECT_TRUE(disconnected);
  emit(4);  // the source fires once more after disposal: nothing happens
}

// Work that outlives its holder (a request answered after the app closed) reaches the container
// through this handle; it must be empty by the time cells are disposed, since disposal is when
// such work wakes.
TEST_F(ContainerTest, TheLifetimeHandleIsEmptyOnceTheContainerGoes)
{
  const std::weak_ptr<Container> handle = container->lifetime();
  bool emptyWhileDisposing = false;
  const ValueCell<int> watchedProvider{QStringLiteral("watchedProvider"), Lifetime::KeptAlive, [&](Ref& ref) {
                                         ref.onDispose([&] { emptyWhileDisposing = handle.expired(); });
                                         return std::make_shared<int>(1);
                                       }};
  container->read(watchedProvider);
  EXPECT_FALSE(handle.expired());
  // Destroying the container disposes its cells, and the callback above records the handle's state
  // at that moment.
  container.reset();
  EXPECT_TRUE(emptyWhileDisposing);
}

}  // namespace
