#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services/rooms/protocol/Value.h"

namespace rooms {

// MessagePack encoder appending to a byte buffer. Vector3 and Quaternion go out as
// extension types kVec3Ext / kQuatExt holding big-endian 32-bit floats.
class ValueWriter {
  public:
    static constexpr std::int8_t kVec3Ext = 1;
    static constexpr std::int8_t kQuatExt = 2;

    explicit ValueWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void ArrayHeader(std::uint32_t count);
    void MapHeader(std::uint32_t count);
    void Nil();
    void Bool(bool v);
    void Int(std::int64_t v);
    void Float(float v);
    void Double(double v);
    void String(std::string_view v);
    void Vector3(const Vec3& v);
    void Quaternion(const Quat& v);
    void Write(const Value& v);

  private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace rooms
