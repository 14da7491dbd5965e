#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/rooms/protocol/Result.h"
#include "services/rooms/protocol/Value.h"

namespace rooms {

// Bounded MessagePack decoder for bytes from the network. Every declared length is
// checked against the bytes that remain before anything is allocated, so the memory
// used is proportional to the input; nesting is capped so recursion stays shallow.
class ValueReader {
  public:
    static constexpr int kDefaultMaxDepth = 16;

    // Decodes exactly one value filling all of [data, data + size).
    static Result<Value> Decode(const std::uint8_t* data, std::size_t size,
                                int maxDepth = kDefaultMaxDepth);

  private:
    ValueReader(const std::uint8_t* data, std::size_t size, int maxDepth)
        : data_(data), size_(size), maxDepth_(maxDepth) {}

    bool Read(Value& out, int depth);
    bool Need(std::size_t n);
    std::uint64_t Big(std::size_t n);
    bool ReadString(std::size_t length, std::string& out);
    bool ReadArray(std::size_t count, Value& out, int depth);
    bool ReadMap(std::size_t count, Value& out, int depth);
    bool ReadExt(std::size_t length, Value& out);
    bool Fail(const char* why);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int maxDepth_;
    std::string error_;
};

}  // namespace rooms
