// What an operation that can fail answers: its value, or the reason it failed,
// never both and never neither. A reason names what failed ("Project1.res:
// not a file"), so that it can go to the user as it is.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace ide {

template <typename T> class [[nodiscard]] TResult {
public:
  TResult(T Value) : FValue(std::move(Value)) {}
  static TResult Failure(std::string Reason) { return TResult(std::nullopt, std::move(Reason)); }

  bool Ok() const { return FValue.has_value(); }
  explicit operator bool() const { return Ok(); }
  T &Value() {
    assert(Ok());
    return *FValue;
  }
  const std::string &Error() const {
    assert(!Ok());
    return FError;
  }

private:
  TResult(std::nullopt_t, std::string Reason) : FError(std::move(Reason)) { assert(!FError.empty()); }
  std::optional<T> FValue;
  std::string FError;
};

// An operation with nothing to answer but that it succeeded.
template <> class [[nodiscard]] TResult<void> {
public:
  TResult() = default;
  static TResult Failure(std::string Reason) {
    assert(!Reason.empty());
    TResult Failed;
    Failed.FError = std::move(Reason);
    return Failed;
  }

  bool Ok() const { return FError.empty(); }
  explicit operator bool() const { return Ok(); }
  const std::string &Error() const {
    assert(!Ok());
    return FError;
  }

private:
  std::string FError;
};

} // namespace ide
