// Display name keys: one key for the names a player would take for the same one.

#include "services/backend/store/NameKey.h"

#include <gtest/gtest.h>

namespace backend::testing {
namespace {

TEST(BackendNameKeyTest, FoldsCaseTheUnicodeWayAndComparesCanonicalForms) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"Tama", "tAMA", true},
        {"\u00c4rger123", "\u00e4RGER123", true},                        // Ä / ä
        {"\u00c4rger123", "A\u0308rger123", true},                       // precomposed / decomposed
        {"Stra\u00dfe", "STRASSE", true},                                // full folding of ß
        {"\u039f\u03b4\u03cc\u03c2", "\u039f\u0394\u038c\u03a3", true},  // Greek final sigma
        {"\u30cd\u30b3", "\u30cd\u30b3", true},       // scripts without case stay as they are
        {"\u00c4rger123", "Arger123", false},         // a mark is not case
        {"\uff34\uff41\uff4d\uff41", "Tama", false},  // full-width letters are other letters
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(NameKey(c.a).empty()) << c.a;
        EXPECT_EQ(NameKey(c.a) == NameKey(c.b), c.same) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(NameKey("bad \xc3").empty());
    EXPECT_TRUE(NameKey("bad \xed\xa0\x80").empty());
}

}  // namespace
}  // namespace backend::testing
