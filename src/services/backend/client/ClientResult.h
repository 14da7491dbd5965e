#pragma once
// The answer of one backend call: a value or the error, never both.

#include "services/backend/api/PushRegistration.h"
#include "services/backend/client/ClientError.h"

#include <optional>
#include <utility>

namespace backend {

template <typename T>
class ClientResult {
  public:
    ClientResult(T value) : value_(std::move(value)) {}
    ClientResult(ClientError error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Meaningful only when !ok().
    const ClientError& error() const { return error_; }

  private:
    std::optional<T> value_;
    ClientError error_;
};

}  // namespace backend
