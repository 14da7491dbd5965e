#pragma once

#include <optional>
#include <string>
#include <utility>

namespace rooms {

// A value or the reason there is none; errors travel as values, never as exceptions.
template <typename T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    static Result Failure(std::string error) {
        Result r;
        r.error_ = std::move(error);
        return r;
    }
    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T& Get() const& { return *value_; }
    T& Get() & { return *value_; }
    T&& Take() { return std::move(*value_); }
    const std::string& Error() const { return error_; }

  private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace rooms
