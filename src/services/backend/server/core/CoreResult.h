/*
 * Carries either a value or the ApiError that explains its absence; an implicit constructor for
 * each lets a function return either one directly.
 */
#pragma once

#include "services/backend/server/core/ApiError.h"

#include <optional>
#include <utility>

namespace backend {

template <typename T>
class CoreResult {
  public:
    CoreResult(T value) : value_(std::move(value)) {}
    CoreResult(ApiError error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Needs ok() first: dereferencing an empty optional is undefined behaviour.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const ApiError& error() const { return error_; }

  private:
    std::optional<T> value_;
    ApiError error_;
};

}  // namespace backend
