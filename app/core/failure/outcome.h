#pragma once

#include "failure.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane {

// What every repository operation returns: a failure holding an AppFailure, or a success holding
// a T (nothing for Outcome<void>). Taken apart in one step with fold().
template <class T = void>
class [[nodiscard]] Outcome {
  struct NoValue {};
  using Stored = std::conditional_t<std::is_void_v<T>, NoValue, T>;

public:
  static Outcome failure(AppFailure failure) { return Outcome(std::move(failure)); }
  static Outcome success()
    requires std::is_void_v<T>
  {
    return Outcome(NoValue{});
  }
  template <class U = Stored>
    requires(!std::is_void_v<T>)
  static Outcome success(U value)
  {
    return Outcome(Stored(std::move(value)));
  }
  // Let "co_return failure;" and "co_return value;" read naturally in operations.
  Outcome(AppFailure failure) : content_(std::move(failure)) {}
  Outcome(Stored value) : content_(std::move(value)) {}

  // Calls onFailure(failure) or onSuccess(value) (onSuccess() for Outcome<void>) and returns
  // what it returns.
  template <class OnFailure, class OnSuccess>
  decltype(auto) fold(OnFailure&& onFailure, OnSuccess&& onSuccess) const
  {
    if (const auto* failure = std::get_if<AppFailure>(&content_))
      return onFailure(*failure);
    if constexpr (std::is_void_v<T>)
      return onSuccess();
    else
      return onSuccess(std::get<Stored>(content_));
  }

  std::optional<AppFailure> failure() const
  {
    if (const auto* failure = std::get_if<AppFailure>(&content_))
      return *failure;
    return std::nullopt;
  }

  bool isSuccess() const { return !std::holds_alternative<AppFailure>(content_); }

  // The value of a success; only to be asked after isSuccess().
  const Stored& value() const
    requires(!std::is_void_v<T>)
  {
    return std::get<Stored>(content_);
  }

private:
  std::variant<AppFailure, Stored> content_;
};

}  // namespace orvane
