/*
 * Converts between UTF-8 bytes and code points. Decoding, counting and cutting all step through
 * the text with Next, so they agree on where each code point ends, even in broken input. Encoding
 * goes through Append, one code point at a time. Nothing is kept between calls; the caller's
 * offset is the only position.
 */
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// The offset must be below text.size(), as the lead byte is read unchecked; the loops below test
// this before each call.
char32_t Utf8::Next(std::string_view text, std::size_t& offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        // The smallest value that needs this length: C0 80 would give 0, below 0x80, and is
        // refused.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++offset;
        return kReplacement;
    }
    if (offset + length > text.size()) {
        ++offset;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!IsContinuation(byte)) {
            // Skips the lead only, so the byte that broke the sequence is read again: C3 41 gives
            // U+FFFD, then 'A'.
            ++offset;
            return kReplacement;
        }
        // Six bits per byte: E3 81 82 goes 0x3, 0xC1, 0x3042.
        value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms and surrogates are rejected so that one text has one decoding.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++offset;
        return kReplacement;
    }
    offset += length;
    return value;
}

std::u32string Utf8::Decode(std::string_view text) {
    std::u32string out;
    // Enough for any input, since each step consumes at least one byte.
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size())
        out.push_back(Next(text, offset));
    return out;
}

void Utf8::Append(std::string& out, char32_t c) {
    // Next refuses these values, so writing them as they are would not decode back.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8::Encode(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints)
        Append(out, c);
    return out;
}

std::size_t Utf8::Length(std::string_view text) {
    std::size_t count = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        Next(text, offset);
        ++count;
    }
    return count;
}

std::string_view Utf8::Prefix(std::string_view text, std::size_t maxCodePoints) {
    std::size_t offset = 0;
    for (std::size_t count = 0; count < maxCodePoints && offset < text.size(); ++count)
        Next(text, offset);
    // The view shares the caller's bytes and must not outlive them.
    return text.substr(0, offset);
}

}  // namespace engine
