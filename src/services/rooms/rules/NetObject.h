#pragma once

#include <cstdint>
#include <string>

#include "services/rooms/protocol/Quat.h"
#include "services/rooms/protocol/Value.h"
#include "services/rooms/protocol/Vec3.h"

namespace rooms {

// A networked object as the room caches it for late joiners. creator 0 marks a
// room object (it outlives every player); owner 0 means the master drives it.
struct NetObject {
    std::int64_t viewId = 0;
    std::int64_t owner = 0;
    std::int64_t creator = 0;
    std::string templateName;
    Vec3 position;
    Quat rotation;
    std::int64_t group = 0;
    Value data;
};

}  // namespace rooms
