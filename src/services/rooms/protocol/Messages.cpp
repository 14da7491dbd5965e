/*
 * Turns messages into bytes and back, with the code for each message generated from
 * MessageTable.h. On the wire a message is an array: its id first, then its fields in table order,
 * so reordering the fields of a message changes the format. Encoding writes the fields through the
 * PackField overloads without checking limits. Decoding parses the bytes to a Value, picks the
 * message by id, checks the field count and then passes each field through the UnpackField
 * overload for its type, which enforces the table's limits.
 */
#include "services/rooms/protocol/Messages.h"

#include <cmath>

#include "services/rooms/protocol/ValueReader.h"
#include "services/rooms/protocol/ValueWriter.h"

namespace rooms::msg {

namespace {

// Both limits are in bytes and are checked only when decoding; the table's own bounds cover the
// number of entries, not their size.
constexpr std::size_t kMaxKeyLength = 64;
constexpr std::size_t kMaxListStringLength = 256;

// The C++ type of the struct member picks the overload, so a new field type in the table needs
// both a PackField and an UnpackField.
void PackField(ValueWriter& w, std::int64_t v) {
    w.Int(v);
}
void PackField(ValueWriter& w, bool v) {
    w.Bool(v);
}
void PackField(ValueWriter& w, const std::string& v) {
    w.String(v);
}
void PackField(ValueWriter& w, const Value& v) {
    w.Write(v);
}
void PackField(ValueWriter& w, const Vec3& v) {
    w.Vector3(v);
}
void PackField(ValueWriter& w, const Quat& v) {
    w.Quaternion(v);
}
// The header carries the number of pairs, and each pair follows as key, then value.
void PackField(ValueWriter& w, const ValueMap& v) {
    w.MapHeader(static_cast<std::uint32_t>(v.size()));
    for (const auto& [key, item] : v) {
        w.String(key);
        w.Write(item);
    }
}
// The element overloads must stand above this template: they are in an unnamed namespace, where
// argument-dependent lookup would not find them later.
template <typename T>
void PackField(ValueWriter& w, const std::vector<T>& v) {
    w.ArrayHeader(static_cast<std::uint32_t>(v.size()));
    for (const auto& item : v) {
        PackField(w, item);
    }
}

// Returns false so that a check can fail with a single return. The text reads like "field
// maxPlayers: out of range", and DecodeAs puts the message's name in front.
bool Bad(std::string& err, const char* field, const char* why) {
    err = std::string("field ") + field + ": " + why;
    return false;
}

// Both ends are inclusive. The count is made signed first, so that it is not compared with the
// signed bounds as unsigned.
bool CountIn(std::size_t n, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int64_t>(n) >= lo && static_cast<std::int64_t>(n) <= hi;
}

// As in the other scalar overloads, out is written only once the checks have passed. With the
// bounds 0 and 255, 255 is accepted and 256 is refused.
bool UnpackField(const Value& v, std::int64_t& out, std::int64_t lo, std::int64_t hi,
                 const char* field, std::string& err) {
    const std::int64_t* i = v.AsInt();
    if (i == nullptr) {
        return Bad(err, field, "not an integer");
    }
    if (*i < lo || *i > hi) {
        return Bad(err, field, "out of range");
    }
    out = *i;
    return true;
}

// The bounds are unnamed because a bool has no range; the table fills them with 0, 0.
bool UnpackField(const Value& v, bool& out, std::int64_t, std::int64_t, const char* field,
                 std::string& err) {
    const bool* b = v.AsBool();
    if (b == nullptr) {
        return Bad(err, field, "not a bool");
    }
    out = *b;
    return true;
}

// The length is in bytes, so a two-byte UTF-8 character uses up two of the allowed 64 in a room
// name.
bool UnpackField(const Value& v, std::string& out, std::int64_t lo, std::int64_t hi,
                 const char* field, std::string& err) {
    const std::string* s = v.AsString();
    if (s == nullptr) {
        return Bad(err, field, "not a string");
    }
    if (!CountIn(s->size(), lo, hi)) {
        return Bad(err, field, "length out of range");
    }
    out = *s;
    return true;
}

// Takes a value of whatever kind, so the code that uses such a field has to check its shape
// itself.
bool UnpackField(const Value& v, Value& out, std::int64_t, std::int64_t, const char*,
                 std::string&) {
    out = v;
    return true;
}

bool UnpackField(const Value& v, Vec3& out, std::int64_t, std::int64_t, const char* field,
                 std::string& err) {
    const Vec3* p = v.AsVec3();
    if (p == nullptr) {
        return Bad(err, field, "not a vector3");
    }
    // NaN compares false with everything and would slip through later range checks, so it is
    // stopped here along with the infinities.
    if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) {
        return Bad(err, field, "not finite");
    }
    out = *p;
    return true;
}

// Only finiteness is checked, not length: a quaternion of four zeros passes, so users cannot
// assume a unit rotation.
bool UnpackField(const Value& v, Quat& out, std::int64_t, std::int64_t, const char* field,
                 std::string& err) {
    const Quat* q = v.AsQuat();
    if (q == nullptr) {
        return Bad(err, field, "not a quaternion");
    }
    if (!std::isfinite(q->x) || !std::isfinite(q->y) || !std::isfinite(q->z) ||
        !std::isfinite(q->w)) {
        return Bad(err, field, "not finite");
    }
    out = *q;
    return true;
}

bool UnpackField(const Value& v, ValueMap& out, std::int64_t lo, std::int64_t hi, const char* field,
                 std::string& err) {
    const ValueMap* m = v.AsMap();
    if (m == nullptr) {
        return Bad(err, field, "not a map");
    }
    if (!CountIn(m->size(), lo, hi)) {
        return Bad(err, field, "entry count out of range");
    }
    // Keys must have 1 to 64 bytes. The values under them are taken as they are.
    for (const auto& entry : *m) {
        if (entry.first.empty() || entry.first.size() > kMaxKeyLength) {
            return Bad(err, field, "bad key length");
        }
    }
    out = *m;
    return true;
}

// The bounds limit the number of elements, not their values. A bad element leaves out partly
// filled, which is acceptable because DecodeAs then drops the whole message.
bool UnpackField(const Value& v, std::vector<std::int64_t>& out, std::int64_t lo, std::int64_t hi,
                 const char* field, std::string& err) {
    const ValueArray* a = v.AsArray();
    if (a == nullptr) {
        return Bad(err, field, "not an array");
    }
    if (!CountIn(a->size(), lo, hi)) {
        return Bad(err, field, "count out of range");
    }
    out.clear();
    for (const auto& item : *a) {
        const std::int64_t* i = item.AsInt();
        if (i == nullptr) {
            return Bad(err, field, "element not an integer");
        }
        out.push_back(*i);
    }
    return true;
}

bool UnpackField(const Value& v, std::vector<std::string>& out, std::int64_t lo, std::int64_t hi,
                 const char* field, std::string& err) {
    const ValueArray* a = v.AsArray();
    if (a == nullptr) {
        return Bad(err, field, "not an array");
    }
    if (!CountIn(a->size(), lo, hi)) {
        return Bad(err, field, "count out of range");
    }
    out.clear();
    for (const auto& item : *a) {
        const std::string* s = item.AsString();
        // An empty string is allowed as an element; one of 257 bytes is not.
        if (s == nullptr || s->size() > kMaxListStringLength) {
            return Bad(err, field, "element not a short string");
        }
        out.push_back(*s);
    }
    return true;
}

bool UnpackField(const Value& v, std::vector<ValueMap>& out, std::int64_t lo, std::int64_t hi,
                 const char* field, std::string& err) {
    const ValueArray* a = v.AsArray();
    if (a == nullptr) {
        return Bad(err, field, "not an array");
    }
    if (!CountIn(a->size(), lo, hi)) {
        return Bad(err, field, "count out of range");
    }
    out.clear();
    for (const auto& item : *a) {
        ValueMap m;
        // Going through the map overload applies the key rules to each map too. The error names
        // the field but not which element failed.
        if (!UnpackField(item, m, 0, 256, field, err)) {
            return false;
        }
        out.push_back(std::move(m));
    }
    return true;
}

template <typename T>
constexpr std::size_t kFieldCount = 0;

// The three macros together build one sum per message: Pong, with two fields, expands to "= 0 +1
// +1 ;" and so gets 2. A message without fields stays at 0.
#define ROOMS_MESSAGE(Name, id, channel, direction) \
    template <>                                     \
    constexpr std::size_t kFieldCount<Name> = 0
#define ROOMS_FIELD(type, name, lo, hi) +1
#define ROOMS_END ;
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

// Index 0 holds the message id, so the fields start at 1. The casts to void keep messages without
// fields free of unused warnings.
#define ROOMS_MESSAGE(Name, id, channel, direction)                                      \
    [[maybe_unused]] bool UnpackFields(const ValueArray& a, Name& m, std::string& err) { \
        std::size_t i = 1;                                                               \
        (void)a;                                                                         \
        (void)m;                                                                         \
        (void)err;                                                                       \
        (void)i;
// a[i++] has no bounds check of its own; DecodeAs must have compared the array's size with
// kFieldCount before this runs.
#define ROOMS_FIELD(type, name, lo, hi)                     \
    if (!UnpackField(a[i++], m.name, lo, hi, #name, err)) { \
        return false;                                       \
    }
#define ROOMS_END \
    return true;  \
    }
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

template <typename T>
Result<Message> DecodeAs(const ValueArray& a) {
    // The count must match exactly. JoinRoom needs two elements, its id and the name; one or three
    // are refused, so adding a field to a message breaks peers built with the older table.
    if (a.size() != 1 + kFieldCount<T>) {
        return Result<Message>::Failure(std::string(T::kName) + ": wrong field count");
    }
    T m;
    std::string err;
    if (!UnpackFields(a, m, err)) {
        return Result<Message>::Failure(std::string(T::kName) + ": " + err);
    }
    return Message(std::move(m));
}

}  // namespace

// EncodeInto replaces what the buffer held, so a caller can reuse one vector for many messages.
// The array header comes first and counts the id as well: a JoinRoom for "duel" becomes [11,
// "duel"].
#define ROOMS_MESSAGE(Name, id, channel, direction)                       \
    std::vector<std::uint8_t> Encode(const Name& m) {                     \
        std::vector<std::uint8_t> out;                                    \
        EncodeInto(m, out);                                               \
        return out;                                                       \
    }                                                                     \
    void EncodeInto(const Name& m, std::vector<std::uint8_t>& out) {      \
        out.clear();                                                      \
        ValueWriter w(out);                                               \
        w.ArrayHeader(static_cast<std::uint32_t>(1 + kFieldCount<Name>)); \
        w.Int(id);                                                        \
        (void)m;
// Runs in table order, the same order in which UnpackFields reads.
#define ROOMS_FIELD(type, name, lo, hi) PackField(w, m.name);
#define ROOMS_END }
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END

// Each failure comes back as a Result with a text. The table's direction is not looked at, so a
// caller that accepts only one direction has to check that itself.
Result<Message> Decode(const std::uint8_t* data, std::size_t size) {
    Result<Value> value = ValueReader::Decode(data, size);
    if (!value) {
        return Result<Message>::Failure(value.Error());
    }
    // Points into value, which therefore has to live until DecodeAs has copied the fields out.
    const ValueArray* a = value.Get().AsArray();
    if (a == nullptr || a->empty() || !a->front().IsInt()) {
        return Result<Message>::Failure("not a message");
    }
    // Switches on the full 64-bit id, so 266 is unknown and does not wrap round to 10. Two
    // messages with the same id in the table would not compile.
    switch (*a->front().AsInt()) {
#define ROOMS_MESSAGE(Name, id, channel, direction) \
    case id:                                        \
        return DecodeAs<Name>(*a);
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END
        default:
            return Result<Message>::Failure("unknown message type");
    }
}

// The name is a string literal, so the pointer stays valid; an id that is not in the table gives
// null, which callers must handle.
const char* NameOf(std::uint8_t type) {
    switch (type) {
#define ROOMS_MESSAGE(Name, id, channel, direction) \
    case id:                                        \
        return #Name;
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END
        default:
            return nullptr;
    }
}

// For example, 35 (Transform) gives channel 1 and 10 (CreateRoom) gives 0; -1 marks an unknown id
// and is no channel.
int ChannelOf(std::uint8_t type) {
    switch (type) {
#define ROOMS_MESSAGE(Name, id, channel, direction) \
    case id:                                        \
        return channel;
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END
        default:
            return -1;
    }
}

// The names come in table order, which is not quite id order: PlayerInactive (37) stands before
// TransformEvent (36), so a position in this list must not be used as an id.
std::vector<std::string> AllMessageNames() {
    return {
#define ROOMS_MESSAGE(Name, id, channel, direction) #Name,
#define ROOMS_FIELD(type, name, lo, hi)
#define ROOMS_END
#include "services/rooms/protocol/MessageTable.h"
#undef ROOMS_MESSAGE
#undef ROOMS_FIELD
#undef ROOMS_END
    };
}

}  // namespace rooms::msg
