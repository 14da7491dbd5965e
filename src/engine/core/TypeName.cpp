/*
 * Demangles a type's name through the C++ ABI and strips the qualifiers in a single pass.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {
namespace {
bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free; if it fails, the raw name is
    // used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const std::string full = status == 0 && demangled ? demangled.get() : type.name();

    // Drop every qualifier: "a::b::C<d::E>" -> "C<E>".
    static constexpr std::string_view kAnonymous = "(anonymous namespace)";
    std::string result;
    result.reserve(full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            // This qualifier ends in ')', which the identifier loop below would not remove.
            if (result.ends_with(kAnonymous)) {
                result.resize(result.size() - kAnonymous.size());
            } else {
                // Removes just the name before "::". In "C<d::E>" it takes off "d" and stops at
                // '<'.
                while (!result.empty() && IsIdentifierChar(result.back()))
                    result.pop_back();
            }
            ++i;
            continue;
        }
        result.push_back(full[i]);
    }
    return result;
}

}  // namespace engine
