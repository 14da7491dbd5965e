#pragma once
// What one try of a store transaction's work gives back: the answer, committed; a refusal,
// answered after everything is rolled back; or a store failure, rolled back too (and tried
// again by the Store when the database was busy). The Store reads a refusal as kRefused.

#include "services/backend/store/Outcome.h"

#include <optional>
#include <utility>

namespace backend {

// Marks a value as the refusal of a Step: `return Refused{ApiError::InsufficientFunds()};`.
template <typename R>
struct Refused {
    R value;
};
template <typename R>
Refused(R) -> Refused<R>;

template <typename T, typename R>
class Step {
  public:
    Step(T value) : value_(std::move(value)) {}
    Step(StoreError error) : error_(std::move(error)) {}
    template <typename U>
    Step(Refused<U> refusal)
        : refusal_(R(std::move(refusal.value))), error_{StoreFailure::kRefused, "refused"} {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    // Why there is no value; kRefused for a refusal.
    const StoreError& error() const { return error_; }
    bool refused() const { return refusal_.has_value(); }
    R& refusal() { return *refusal_; }

  private:
    std::optional<T> value_;
    std::optional<R> refusal_;
    StoreError error_;
};

}  // namespace backend
