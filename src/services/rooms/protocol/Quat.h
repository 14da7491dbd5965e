#pragma once

namespace rooms {

// Rotation as sent on the wire (x, y, z, w); identity by default.
struct Quat {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
    bool operator==(const Quat&) const = default;
};

}  // namespace rooms
