#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "services/rooms/protocol/Result.h"
#include "services/rooms/protocol/Value.h"

namespace rooms::msg {

// Bumped on every change of MessageTable.h that an older peer could misread.
inline constexpr std::int64_t kProtocolVersion = 1;

inline constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();
inline constexpr int kReliableChannel = 0;
inline constexpr int kUnreliableChannel = 1;
inline constexpr int kChannelCount = 2;

// Field types of the table.
using Int = std::int64_t;
using Bool = bool;
using Str = std::string;
using Any = Value;
using Props = ValueMap;
using Ints = std::vector<std::int64_t>;
using Strs = std::vector<std::string>;
using PropsList = std::vector<ValueMap>;
using V3 = Vec3;
using Q = Quat;

enum class Direction { ToServer, ToClient };

#define ROOMS_MESSAGE(Name, id, channel, direction) Name = id,
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
enum class MessageType : std::uint8_t {
#include "services/rooms/protocol/MessageTable.h"
};
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

#define ROOMS_MESSAGE(Name, id, channel, direction)                   \
    struct Name {                                                     \
        static constexpr MessageType kType = MessageType::Name;       \
        static constexpr int kChannel = channel;                      \
        static constexpr Direction kDirection = Direction::direction; \
        static constexpr const char* kName = #Name;                   \
        bool operator==(const Name&) const = default;
#define ROOMS_FIELD(type, name, lo, hi) type name{};
#define ROOMS_END \
    }             \
    ;
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

#define ROOMS_MESSAGE(Name, id, channel, direction) , Name
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
using Message = std::variant<std::monostate
#include "services/rooms/protocol/MessageTable.h"
                             >;
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

// EncodeInto replaces the contents of out but keeps its capacity, so a caller that
// reuses one buffer encodes without allocating.
#define ROOMS_MESSAGE(Name, id, channel, direction)  \
    std::vector<std::uint8_t> Encode(const Name& m); \
    void EncodeInto(const Name& m, std::vector<std::uint8_t>& out);
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

// Decodes one datagram; hostile input yields an error, never a crash.
Result<Message> Decode(const std::uint8_t* data, std::size_t size);

// Null for an unknown type number.
const char* NameOf(std::uint8_t type);
// The channel a message must travel on; -1 for an unknown type number.
int ChannelOf(std::uint8_t type);
// Every declared message name, in table order (for documentation checks).
std::vector<std::string> AllMessageNames();

}  // namespace rooms::msg
