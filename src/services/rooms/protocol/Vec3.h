#pragma once

namespace rooms {

// The protocol's own position type; the server must not depend on engine math.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vec3&) const = default;
};

}  // namespace rooms
