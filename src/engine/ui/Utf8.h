#pragma once
// UTF-8 helpers for the canvas texts. Broken input never stops a text from showing: each invalid
// byte decodes as U+FFFD, and encoding a value outside Unicode writes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Utf8 {
  public:
    // Decodes the code point starting at `offset`; advances `offset` past it (at least one byte).
    static char32_t Next(std::string_view text, std::size_t& offset);
    static std::u32string Decode(std::string_view text);
    static void Append(std::string& out, char32_t codePoint);
    static std::string Encode(std::u32string_view codePoints);
    // Number of code points, which is what character limits count.
    static std::size_t Length(std::string_view text);
    // The longest prefix holding at most `maxCodePoints` code points, never splitting one.
    static std::string_view Prefix(std::string_view text, std::size_t maxCodePoints);
};

}  // namespace engine
