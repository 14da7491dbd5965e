#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "services/rooms/protocol/Quat.h"
#include "services/rooms/protocol/Vec3.h"

namespace rooms {

class Value;
using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// One typed value of room traffic: what properties, instantiation data and call
// arguments are made of.
class Value {
  public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, float, double, std::string,
                                 ValueArray, ValueMap, Vec3, Quat>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : data_(v) {}
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueArray v) : data_(std::move(v)) {}
    Value(ValueMap v) : data_(std::move(v)) {}
    Value(Vec3 v) : data_(v) {}
    Value(Quat v) : data_(v) {}

    bool IsNil() const { return std::holds_alternative<std::monostate>(data_); }
    bool IsBool() const { return std::holds_alternative<bool>(data_); }
    bool IsInt() const { return std::holds_alternative<std::int64_t>(data_); }
    bool IsString() const { return std::holds_alternative<std::string>(data_); }
    bool IsArray() const { return std::holds_alternative<ValueArray>(data_); }
    bool IsMap() const { return std::holds_alternative<ValueMap>(data_); }
    // Integers, floats and doubles.
    bool IsNumber() const;

    // Null when the value holds another type.
    const bool* AsBool() const { return std::get_if<bool>(&data_); }
    const std::int64_t* AsInt() const { return std::get_if<std::int64_t>(&data_); }
    const float* AsFloat() const { return std::get_if<float>(&data_); }
    const double* AsDouble() const { return std::get_if<double>(&data_); }
    const std::string* AsString() const { return std::get_if<std::string>(&data_); }
    const ValueArray* AsArray() const { return std::get_if<ValueArray>(&data_); }
    const ValueMap* AsMap() const { return std::get_if<ValueMap>(&data_); }
    const Vec3* AsVec3() const { return std::get_if<Vec3>(&data_); }
    const Quat* AsQuat() const { return std::get_if<Quat>(&data_); }
    // Any number widened to double; 0 for other types.
    double NumberOr(double fallback) const;

    const Storage& Data() const { return data_; }
    bool operator==(const Value& other) const { return data_ == other.data_; }

    // Short readable form for logs and test failures.
    std::string ToString() const;

  private:
    Storage data_;
};

// Applies a property change set: nil removes a key, anything else sets it.
void ApplyPropertyChanges(ValueMap& target, const ValueMap& changes);

}  // namespace rooms
