/*
 * Turns MessagePack bytes into one Value by recursive descent. Decode builds a reader on the
 * stack; Read takes a type byte and either finishes a scalar itself or passes a length to
 * ReadString, ReadArray, ReadMap or ReadExt, and the two container readers call Read again for
 * their items. They share pos_, which only moves forward, and error_. A false result means stop:
 * it is passed straight up until Decode turns it into a Failure. Need has to succeed before Big or
 * a direct access consumes bytes.
 */
#include "services/rooms/protocol/ValueReader.h"

#include <bit>
#include <limits>

#include "services/rooms/protocol/ValueWriter.h"

namespace rooms {

Result<Value> ValueReader::Decode(const std::uint8_t* data, std::size_t size, int maxDepth) {
    if (data == nullptr || size == 0) {
        return Result<Value>::Failure("empty input");
    }
    ValueReader reader(data, size, maxDepth);
    Value value;
    if (!reader.Read(value, 0)) {
        return Result<Value>::Failure(reader.error_);
    }
    // A valid value followed by more bytes is refused: 01 02 decodes the integer 1, then fails
    // with one byte left over.
    if (reader.pos_ != size) {
        return Result<Value>::Failure("trailing bytes");
    }
    return value;
}

// Keeps the first reason given, and returns false so that a caller can record the error and fail
// in one statement.
bool ValueReader::Fail(const char* why) {
    if (error_.empty()) {
        error_ = why;
    }
    return false;
}

// pos_ never exceeds size_, so the subtraction cannot wrap; testing pos_ + n > size_ instead could
// overflow for a huge n.
bool ValueReader::Need(std::size_t n) {
    if (size_ - pos_ < n) {
        return Fail("truncated input");
    }
    return true;
}

// Builds an unsigned number from n big-endian bytes, at most 8: 01 02 gives 0x0102 = 258. It does
// no bounds check of its own, so Need must have succeeded for these n bytes.
std::uint64_t ValueReader::Big(std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v = (v << 8) | data_[pos_ + i];
    }
    pos_ += n;
    return v;
}

bool ValueReader::ReadString(std::size_t length, std::string& out) {
    if (!Need(length)) {
        return false;
    }
    out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return true;
}

bool ValueReader::ReadArray(std::size_t count, Value& out, int depth) {
    // Each element takes at least one byte, so a count beyond the rest is a lie.
    if (count > size_ - pos_) {
        return Fail("array longer than input");
    }
    // The outermost value has depth 0, so a limit of 16 allows 16 containers inside each other and
    // refuses the 17th, even an empty one.
    if (depth >= maxDepth_) {
        return Fail("nesting too deep");
    }
    ValueArray items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Value item;
        if (!Read(item, depth + 1)) {
            return false;
        }
        items.push_back(std::move(item));
    }
    out = Value(std::move(items));
    return true;
}

bool ValueReader::ReadMap(std::size_t count, Value& out, int depth) {
    // An entry takes at least one byte for its key and one for its value, so with 5 bytes left a
    // count above 2 is refused.
    if (count > (size_ - pos_) / 2) {
        return Fail("map longer than input");
    }
    if (depth >= maxDepth_) {
        return Fail("nesting too deep");
    }
    ValueMap items;
    for (std::size_t i = 0; i < count; ++i) {
        // A key must be a string: read at the depth limit, a container as key fails at once
        // instead of nesting keys in keys without end.
        Value key;
        if (!Read(key, maxDepth_)) {
            return false;
        }
        const std::string* name = key.AsString();
        if (name == nullptr) {
            return Fail("map key is not a string");
        }
        Value item;
        if (!Read(item, depth + 1)) {
            return false;
        }
        // emplace leaves an existing key alone and reports false, so a repeated key fails the
        // whole decode instead of one value silently winning.
        if (!items.emplace(*name, std::move(item)).second) {
            return Fail("duplicate map key");
        }
    }
    out = Value(std::move(items));
    return true;
}

// length counts the payload only; the extra 1 is the type byte in front of it. Type and length
// must both fit, so a kVec3Ext of 16 bytes is refused. Each component is read in its own statement
// because Big moves pos_, which makes the statement order the wire order.
bool ValueReader::ReadExt(std::size_t length, Value& out) {
    if (!Need(1 + length)) {
        return false;
    }
    auto type = static_cast<std::int8_t>(data_[pos_++]);
    auto readFloat = [this]() { return std::bit_cast<float>(static_cast<std::uint32_t>(Big(4))); };
    if (type == ValueWriter::kVec3Ext && length == 12) {
        Vec3 v;
        v.x = readFloat();
        v.y = readFloat();
        v.z = readFloat();
        out = Value(v);
        return true;
    }
    if (type == ValueWriter::kQuatExt && length == 16) {
        Quat q;
        q.x = readFloat();
        q.y = readFloat();
        q.z = readFloat();
        q.w = readFloat();
        out = Value(q);
        return true;
    }
    return Fail("unknown extension type");
}

bool ValueReader::Read(Value& out, int depth) {
    if (!Need(1)) {
        return false;
    }
    const std::uint8_t b = data_[pos_++];
    // Small integers live in the type byte itself: 00 to 7f are 0 to 127, and e0 to ff, taken as
    // int8, are -32 to -1.
    if (b <= 0x7f) {
        out = Value(static_cast<std::int64_t>(b));
        return true;
    }
    if (b >= 0xe0) {
        out = Value(static_cast<std::int64_t>(static_cast<std::int8_t>(b)));
        return true;
    }
    // For short containers and strings the low bits are the length: 82 is a map of 2 entries, 93
    // an array of 3 items, a5 a string of 5 bytes.
    if ((b & 0xf0) == 0x80) {
        return ReadMap(b & 0x0f, out, depth);
    }
    if ((b & 0xf0) == 0x90) {
        return ReadArray(b & 0x0f, out, depth);
    }
    if ((b & 0xe0) == 0xa0) {
        std::string s;
        if (!ReadString(b & 0x1f, s)) {
            return false;
        }
        out = Value(std::move(s));
        return true;
    }
    auto sized = [this](std::size_t n, std::uint64_t& v) {
        if (!Need(n)) {
            return false;
        }
        v = Big(n);
        return true;
    };
    std::uint64_t n = 0;
    switch (b) {
        case 0xc0:
            out = Value();
            return true;
        case 0xc2:
            out = Value(false);
            return true;
        case 0xc3:
            out = Value(true);
            return true;
        case 0xca:
            if (!sized(4, n)) {
                return false;
            }
            out = Value(std::bit_cast<float>(static_cast<std::uint32_t>(n)));
            return true;
        case 0xcb:
            if (!sized(8, n)) {
                return false;
            }
            out = Value(std::bit_cast<double>(n));
            return true;
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf: {
            // The four codes are ordered by width, so the shift gives 1, 2, 4 or 8 bytes: cd - cc
            // = 1, hence 2. The signed, string and extension cases below use the same scheme.
            if (!sized(std::size_t{1} << (b - 0xcc), n)) {
                return false;
            }
            // Value holds signed 64-bit integers, and a larger unsigned number would turn negative
            // in the cast.
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return Fail("integer out of range");
            }
            out = Value(static_cast<std::int64_t>(n));
            return true;
        }
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3: {
            const std::size_t width = std::size_t{1} << (b - 0xd0);
            if (!sized(width, n)) {
                return false;
            }
            // Sign-extend from the encoded width.
            const int shift = static_cast<int>(64 - 8 * width);
            // Moves the encoded sign bit up to bit 63, then shifts back arithmetically: the single
            // byte fe with shift 56 becomes -2. For width 8 the shift is 0.
            const auto v = static_cast<std::int64_t>(n << shift) >> shift;
            out = Value(v);
            return true;
        }
        case 0xd9:
        case 0xda:
        case 0xdb: {
            if (!sized(std::size_t{1} << (b - 0xd9), n)) {
                return false;
            }
            std::string s;
            if (!ReadString(static_cast<std::size_t>(n), s)) {
                return false;
            }
            out = Value(std::move(s));
            return true;
        }
        case 0xdc:
        case 0xdd:
            if (!sized(b == 0xdc ? 2 : 4, n)) {
                return false;
            }
            return ReadArray(static_cast<std::size_t>(n), out, depth);
        case 0xde:
        case 0xdf:
            if (!sized(b == 0xde ? 2 : 4, n)) {
                return false;
            }
            return ReadMap(static_cast<std::size_t>(n), out, depth);
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
            // These codes imply payloads of 1, 2, 4, 8 or 16 bytes, so a quaternion fits d8; a
            // vector's 12 bytes need an explicit length, as in c7.
            return ReadExt(std::size_t{1} << (b - 0xd4), out);
        case 0xc7:
        case 0xc8:
        case 0xc9: {
            if (!sized(std::size_t{1} << (b - 0xc7), n)) {
                return false;
            }
            return ReadExt(static_cast<std::size_t>(n), out);
        }
        default:
            // Binary blobs (0xc4-0xc6) and the never-used byte 0xc1 are not room values.
            return Fail("unsupported type byte");
    }
}

}  // namespace rooms
