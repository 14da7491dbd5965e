/*
 * Appends values to the caller's byte vector as MessagePack, in the layout ValueReader accepts.
 * Write picks the method for the stored alternative and calls itself for the items of containers;
 * the other methods can also be called one by one to build up a message. Each makes a short-lived
 * packer over a Sink that writes straight through to out_, so nothing is buffered between calls.
 */
#include "services/rooms/protocol/ValueWriter.h"

#include <bit>
#include <cstring>
#include <msgpack.hpp>

namespace rooms {

namespace {

// Gives msgpack::packer the write(const char*, size_t) it expects from a stream. It only refers to
// the vector, which must outlive it.
struct Sink {
    std::vector<std::uint8_t>& out;
    void write(const char* data, std::size_t size) {
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(data),
                   reinterpret_cast<const std::uint8_t*>(data) + size);
    }
};

// Shifting out the high byte first makes the result independent of the host's byte order: 1.0f is
// 0x3f800000 and goes out as 3f 80 00 00.
void PutFloatBigEndian(char* to, float v) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        to[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
    }
}

}  // namespace

// Writes the count alone; the caller must follow it with exactly that many values, or a reader
// takes later bytes for items.
void ValueWriter::ArrayHeader(std::uint32_t count) {
    Sink s{out_};
    msgpack::packer<Sink>(s).pack_array(count);
}

// Must be followed by count pairs, key first; ValueReader accepts only string keys.
void ValueWriter::MapHeader(std::uint32_t count) {
    Sink s{out_};
    msgpack::packer<Sink>(s).pack_map(count);
}

void ValueWriter::Nil() {
    Sink s{out_};
    msgpack::packer<Sink>(s).pack_nil();
}

void ValueWriter::Bool(bool v) {
    Sink s{out_};
    if (v) {
        msgpack::packer<Sink>(s).pack_true();
    } else {
        msgpack::packer<Sink>(s).pack_false();
    }
}

// The packer picks the shortest form: 5 takes one byte, 200 takes two (cc c8).
void ValueWriter::Int(std::int64_t v) {
    Sink s{out_};
    msgpack::packer<Sink>(s).pack_int64(v);
}

void ValueWriter::Float(float v) {
    Sink s{out_};
    msgpack::packer<Sink>(s).pack_float(v);
}

void ValueWriter::Double(double v) {
    Sink s{out_};
    msgpack::packer<Sink>(s).pack_double(v);
}

void ValueWriter::String(std::string_view v) {
    Sink s{out_};
    msgpack::packer<Sink> p(s);
    p.pack_str(static_cast<std::uint32_t>(v.size()));
    p.pack_str_body(v.data(), static_cast<std::uint32_t>(v.size()));
}

void ValueWriter::Vector3(const Vec3& v) {
    Sink s{out_};
    msgpack::packer<Sink> p(s);
    char body[12];
    PutFloatBigEndian(body, v.x);
    PutFloatBigEndian(body + 4, v.y);
    PutFloatBigEndian(body + 8, v.z);
    // Twelve is not one of the fixed extension sizes, so the header is c7 0c 01 and the whole
    // vector takes 15 bytes.
    p.pack_ext(sizeof body, kVec3Ext);
    p.pack_ext_body(body, sizeof body);
}

void ValueWriter::Quaternion(const Quat& v) {
    Sink s{out_};
    msgpack::packer<Sink> p(s);
    char body[16];
    PutFloatBigEndian(body, v.x);
    PutFloatBigEndian(body + 4, v.y);
    PutFloatBigEndian(body + 8, v.z);
    PutFloatBigEndian(body + 12, v.w);
    p.pack_ext(sizeof body, kQuatExt);
    p.pack_ext_body(body, sizeof body);
}

void ValueWriter::Write(const Value& v) {
    std::visit(
        [this](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                Nil();
            } else if constexpr (std::is_same_v<T, bool>) {
                Bool(x);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                Int(x);
            } else if constexpr (std::is_same_v<T, float>) {
                Float(x);
            } else if constexpr (std::is_same_v<T, double>) {
                Double(x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                String(x);
            } else if constexpr (std::is_same_v<T, ValueArray>) {
                ArrayHeader(static_cast<std::uint32_t>(x.size()));
                for (const auto& item : x) {
                    Write(item);
                }
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                MapHeader(static_cast<std::uint32_t>(x.size()));
                // ValueMap iterates in key order, so the order of insertion does not affect the
                // bytes.
                for (const auto& [key, item] : x) {
                    String(key);
                    Write(item);
                }
            } else if constexpr (std::is_same_v<T, Vec3>) {
                Vector3(x);
            } else {
                Quaternion(x);
            }
        },
        v.Data());
}

}  // namespace rooms
