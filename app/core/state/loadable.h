#pragma once

#include <QString>

#include <concepts>
#include <optional>
#include <utility>

namespace orvane::state {

// True for types whose values can be compared; cells of other types notify on every replacement.
template <class T>
concept EqualityComparable = requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
};

struct CellError {
  QString message;
  QString trace;  // where it happened: the cell whose build failed
  bool operator==(const CellError&) const = default;
};

// The state of an asynchronous cell: loading (possibly still offering the previous value or
// error), data, or error.
template <class T>
class Loadable {
public:
  static Loadable loading() { return Loadable(Kind::Loading, std::nullopt, std::nullopt); }
  static Loadable data(T value) { return Loadable(Kind::Data, std::move(value), std::nullopt); }
  static Loadable error(QString message, QString trace = {})
  {
    return Loadable(Kind::Error, std::nullopt, CellError{std::move(message), std::move(trace)});
  }

  // Loading again, offering what this state held.
  Loadable asReloading() const { return Loadable(Kind::Loading, value_, error_); }
  // Loading while a retry is pending: offers the new error next to the previous value.
  Loadable asRetrying(CellError error) const { return Loadable(Kind::Loading, value_, std::move(error)); }

  bool isLoading() const { return kind_ == Kind::Loading; }
  bool hasData() const { return kind_ == Kind::Data; }
  bool hasError() const { return kind_ == Kind::Error; }

  // The value held or offered, if any. Not for temporaries: the pointer would outlive them.
  const T* value() const& { return value_ ? &*value_ : nullptr; }
  const T* value() const&& = delete;
  const std::optional<T>& valueOrNone() const& { return value_; }
  std::optional<T> valueOrNone() && { return std::move(value_); }
  // The error held or offered, if any.
  const CellError* error() const& { return error_ ? &*error_ : nullptr; }
  const CellError* error() const&& = delete;
  QString errorMessage() const { return error_ ? error_->message : QString(); }

  bool operator==(const Loadable& other) const
    requires EqualityComparable<T>
  {
    return kind_ == other.kind_ && value_ == other.value_ && error_ == other.error_;
  }

private:
  enum class Kind { Loading, Data, Error };
  Loadable(Kind kind, std::optional<T> value, std::optional<CellError> error)
      : kind_(kind), value_(std::move(value)), error_(std::move(error))
  {
  }

  Kind kind_;
  std::optional<T> value_;
  std::optional<CellError> error_;
};

}  // namespace orvane::state
