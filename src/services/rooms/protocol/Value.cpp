/*
 * Converts a Value to a number or to text, and merges property changes into a map. Printing runs
 * through the local Write, which visits the stored alternative and calls itself for the items of
 * arrays and maps, all into one stream.
 */
#include "services/rooms/protocol/Value.h"

#include <sstream>

namespace rooms {

bool Value::IsNumber() const {
    return IsInt() || std::holds_alternative<float>(data_) || std::holds_alternative<double>(data_);
}

// Tries integer, float and double in turn; a bool is not a number and gets the fallback. Integers
// beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
double Value::NumberOr(double fallback) const {
    if (auto* i = AsInt()) {
        return static_cast<double>(*i);
    }
    if (auto* f = AsFloat()) {
        return *f;
    }
    if (auto* d = AsDouble()) {
        return *d;
    }
    return fallback;
}

namespace {

void Write(std::ostringstream& out, const Value& v) {
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "nil";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (x ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << '"' << x << '"';
            } else if constexpr (std::is_same_v<T, ValueArray>) {
                out << '[';
                for (std::size_t i = 0; i < x.size(); ++i) {
                    out << (i ? "," : "");
                    Write(out, x[i]);
                }
                out << ']';
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                out << '{';
                bool first = true;
                for (const auto& [k, item] : x) {
                    out << (first ? "" : ",") << k << ':';
                    Write(out, item);
                    first = false;
                }
                out << '}';
            } else if constexpr (std::is_same_v<T, Vec3>) {
                out << "V(" << x.x << ',' << x.y << ',' << x.z << ')';
            } else if constexpr (std::is_same_v<T, Quat>) {
                out << "Q(" << x.x << ',' << x.y << ',' << x.z << ',' << x.w << ')';
            } else {
                // Integers, floats and doubles end up here, so Value(1) and Value(1.0) both print
                // 1.
                out << x;
            }
        },
        v.Data());
}

}  // namespace

std::string Value::ToString() const {
    std::ostringstream out;
    Write(out, *this);
    return out.str();
}

// Works on the top level only: a nested map replaces the old one whole. With target {a:1, b:2},
// changes {a:nil, c:3} leave {b:2, c:3}; nil for an absent key does nothing. The two maps must be
// distinct objects, because erase would invalidate the loop.
void ApplyPropertyChanges(ValueMap& target, const ValueMap& changes) {
    for (const auto& [key, value] : changes) {
        if (value.IsNil()) {
            target.erase(key);
        } else {
            target[key] = value;
        }
    }
}

}  // namespace rooms
