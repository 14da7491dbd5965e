/*
 * Checks UTF-8 decoding, counting, encoding and cutting, on valid text and on input that has to
 * turn into U+FFFD.
 */
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf8, DecodesValidTextAndReplacesEachBrokenByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string codePoints;
    };
    // One U+FFFD is expected per bad byte, not per bad sequence: the three-byte surrogate gives
    // three.
    const Case cases[] = {
        {"mixed", "a猫😺", U"a猫😺"},
        {"truncatedSequence", "\xE3\x81", U"\uFFFD\uFFFD"},
        {"overlongSlash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyondUnicode", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"strayContinuation", "\x80x", U"\uFFFDx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8::Decode(c.bytes), c.codePoints);
        EXPECT_EQ(Utf8::Length(c.bytes), c.codePoints.size());
    }
    EXPECT_EQ(Utf8::Encode(U"a猫😺"), "a猫😺");
    // 0x110000 is one past the last code point, U+10FFFF.
    EXPECT_EQ(Utf8::Encode(std::u32string(1, static_cast<char32_t>(0x110000))), "\uFFFD");
}

TEST(Utf8, PrefixNeverSplitsACharacter) {
    // The count is in code points: these three take 3 + 3 + 4 = 10 bytes.
    EXPECT_EQ(Utf8::Prefix("ねこ😺x", 3), "ねこ😺");
    EXPECT_EQ(Utf8::Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8::Prefix("ab", 0), "");
}

}  // namespace
}  // namespace engine
