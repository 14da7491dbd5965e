#pragma once
// A value or the reason there is none; store calls never throw across their interface.

#include <optional>
#include <string>
#include <utility>

namespace backend {

enum class StoreFailure {
    kError,     // the database failed or the query was wrong
    kConflict,  // a uniqueness rule refused the change
    kBusy,      // another writer held the lock too long; the caller may retry
    kRefused,   // the caller gave up on the change (a business rule); the message says why
};

struct StoreError {
    StoreFailure kind = StoreFailure::kError;
    std::string message;
};

template <typename T>
class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}
    Outcome(StoreError error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const StoreError& error() const { return error_; }

  private:
    std::optional<T> value_;
    StoreError error_;
};

struct Done {};

}  // namespace backend
