#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace rooms::bench {

// The datagrams of the raw transport baseline: no protocol library, just the fields
// the bench needs to time and check what comes back, padded to the size of the
// room message they stand in for so both runs move the same bytes.
struct RawPacket {
    enum Kind : std::uint8_t { Welcome = 'W', Transform = 'T', Call = 'C' };

    Kind kind = Transform;
    std::uint32_t sender = 0;  // client index; for Welcome the group number
    std::uint32_t seq = 0;
    std::int64_t sentUs = 0;

    static constexpr std::size_t kMinSize = 17;

    std::vector<std::uint8_t> Encode(std::size_t paddedSize) const {
        std::vector<std::uint8_t> out(paddedSize < kMinSize ? kMinSize : paddedSize, 0);
        out[0] = kind;
        std::memcpy(out.data() + 1, &sender, 4);
        std::memcpy(out.data() + 5, &seq, 4);
        std::memcpy(out.data() + 9, &sentUs, 8);
        return out;
    }

    static std::optional<RawPacket> Decode(const std::uint8_t* data, std::size_t size) {
        if (size < kMinSize || (data[0] != Welcome && data[0] != Transform && data[0] != Call)) {
            return std::nullopt;
        }
        RawPacket p;
        p.kind = static_cast<Kind>(data[0]);
        std::memcpy(&p.sender, data + 1, 4);
        std::memcpy(&p.seq, data + 5, 4);
        std::memcpy(&p.sentUs, data + 9, 8);
        return p;
    }
};

}  // namespace rooms::bench
