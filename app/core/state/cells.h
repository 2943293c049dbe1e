#pragma once

#include "errors.h"
#include "loadable.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <compare>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace orvane::state {

class Ref;
template <class T> class StreamSink;
template <class T, class K> class ValueSlot;
template <class T, class K> class FutureSlot;
template <class T, class K> class StreamSlot;
template <class H> class HolderSlot;
template <class H> class AsyncHolderSlot;

enum class Lifetime { KeptAlive, Dropped };

// The key of cells that are not keyed.
struct NoKey {
  auto operator<=>(const NoKey&) const = default;
};

template <class K>
concept CellKey = std::totally_ordered<K>;

// What every declaration has: a fixed name, a lifetime and a key type.
template <class K>
struct CellDeclaration {
  using Key = K;
  QString name;
  Lifetime lifetime;
};

// A keyed cell together with one key value; unkeyed cells are used directly.
template <class Decl>
struct Bound {
  const Decl* declaration;
  typename Decl::Key key;
};

template <class Decl>
  requires std::same_as<typename Decl::Key, NoKey>
Bound<Decl> bind(const Decl& declaration)
{
  return {&declaration, NoKey{}};
}

template <class Decl>
Bound<Decl> bind(const Bound<Decl>& bound)
{
  return bound;
}

// Keyed cells are called with their key to name one instance: songListProvider({text, scope}).
template <class Decl, class K>
struct Keyable {
  Bound<Decl> operator()(K key) const
    requires(!std::same_as<K, NoKey>)
  {
    return {static_cast<const Decl*>(this), std::move(key)};
  }
};

// Adapts a creation function with or without the key parameter to the keyed form.
template <class Result, class K, class... Leading, class F>
std::function<Result(Leading..., const K&)> withKey(F function)
{
  if constexpr (std::is_invocable_v<F, Leading..., const K&>)
    return function;
  else
    return [function = std::move(function)](Leading... leading, const K&) {
      return function(std::forward<Leading>(leading)...);
    };
}

// A plain object made by a creation function: a repository, a client, a service.
template <class T, class K = NoKey>
struct ValueCell : CellDeclaration<K>, Keyable<ValueCell<T, K>, K> {
  using Value = T;
  using State = std::shared_ptr<T>;
  using Slot = ValueSlot<T, K>;
  using Create = std::function<State(Ref&, const K&)>;

  template <class F>
  ValueCell(QString name, Lifetime lifetime, F create)
      : CellDeclaration<K>{std::move(name), lifetime}, create(withKey<State, K, Ref&>(std::move(create)))
  {
  }

  // A cell whose object is made at start-up and handed to the root container as an override.
  static ValueCell mustBeOverridden(QString name);

  Create create;
};

// The result of an asynchronous creation function, as a Loadable.
template <class T, class K = NoKey>
struct FutureCell : CellDeclaration<K>, Keyable<FutureCell<T, K>, K> {
  using Value = T;
  using State = Loadable<T>;
  using Slot = FutureSlot<T, K>;
  using Create = std::function<QCoro::Task<T>(Ref&, const K&)>;

  template <class F>
  FutureCell(QString name, Lifetime lifetime, F create)
      : CellDeclaration<K>{std::move(name), lifetime},
        create(withKey<QCoro::Task<T>, K, Ref&>(std::move(create)))
  {
  }

  Create create;
};

// The latest event of a stream. The creation function connects the source to the sink and
// registers the disconnection with Ref::onDispose.
template <class T, class K = NoKey>
struct StreamCell : CellDeclaration<K>, Keyable<StreamCell<T, K>, K> {
  using Value = T;
  using State = Loadable<T>;
  using Slot = StreamSlot<T, K>;
  using Create = std::function<void(Ref&, StreamSink<T>, const K&)>;

  template <class F>
  StreamCell(QString name, Lifetime lifetime, F create)
      : CellDeclaration<K>{std::move(name), lifetime},
        create(withKey<void, K, Ref&, StreamSink<T>>(std::move(create)))
  {
  }

  Create create;
};

template <class T, class K>
ValueCell<T, K> ValueCell<T, K>::mustBeOverridden(QString name)
{
  const QString message = name + QStringLiteral(" must be overridden");
  return ValueCell(std::move(name), Lifetime::KeptAlive,
                   [message](Ref&) -> State { throw ProgrammingFault(message); });
}

// An object of holder class H (derived from Holder<State, Key>); its build step gives the first
// state and its operations replace it.
template <class H>
struct HolderCell : CellDeclaration<typename H::Key>, Keyable<HolderCell<H>, typename H::Key> {
  using HolderType = H;
  using State = typename H::State;
  using Slot = HolderSlot<H>;

  HolderCell(QString name, Lifetime lifetime)
      : CellDeclaration<typename H::Key>{std::move(name), lifetime}
  {
  }
};

// As HolderCell, for holders derived from AsyncHolder<Value, Key>: the build step is a coroutine
// and the state a Loadable.
template <class H>
struct AsyncHolderCell : CellDeclaration<typename H::Key>, Keyable<AsyncHolderCell<H>, typename H::Key> {
  using HolderType = H;
  using State = typename H::State;
  using Slot = AsyncHolderSlot<H>;

  AsyncHolderCell(QString name, Lifetime lifetime)
      : CellDeclaration<typename H::Key>{std::move(name), lifetime}
  {
  }
};

}  // namespace orvane::state
