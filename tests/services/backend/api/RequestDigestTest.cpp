/*
 * Pins down how a request value is turned into its signature: the value is reversed, framed with
 * pieces of four secret words and hashed with MD5. The tests go from the inside out, first the
 * bare hash, then the framing, then both together with verification, and last where the words come
 * from and which words are accepted. The expected strings matter outside these tests, because the
 * two sides agree on a hash only if words and construction are the same on both. The last test
 * changes the process environment and clears it again.
 */
#include "services/backend/api/RequestDigest.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using backend::RequestDigest;

// The longer inputs exercise the block handling. At 62 bytes the padding and length no longer fit
// into the same 64-byte block, and 80 bytes fill more than one block by themselves.
TEST(RequestDigestTest, Md5MatchesTheRfc1321Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors)
        EXPECT_EQ(RequestDigest::Md5Hex(input), digest) << input;
}

TEST(RequestDigestTest, MuddleIsPrefixReversedMiddleSuffix) {
    const RequestDigest digest = RequestDigest::Default();
    const std::string muddled = digest.Muddle("abc");
    // Two characters of the first word, then "<B reversed>cba<A reversed>", then one character.
    ASSERT_EQ(muddled.size(), 2 + 3 + 3 + 3 + 1);
    // The frame puts 2 + 3 characters before the value, so the value starts at offset 5 and the
    // rest of the frame at 8.
    EXPECT_EQ(muddled.substr(5, 3), "cba");
    EXPECT_EQ(digest.Muddle(""), muddled.substr(0, 5) + muddled.substr(8));

    // Reversal is by UTF-16 units: BMP text turns around whole, a surrogate pair splits into two
    // unpaired units, each written as U+FFFD.
    EXPECT_EQ(digest.Muddle("日本").substr(5, 6), "本日");
    // The length is 6 here as well, because U+FFFD takes three bytes in UTF-8 and two of them are
    // expected.
    EXPECT_EQ(digest.Muddle("\xF0\x9F\x98\x80").substr(5, 6), "\uFFFD\uFFFD");

    // The x characters mark what must not be used: the first word gives its first two characters,
    // the last word its second one. The third word stands before the reversed value and the second
    // word after it.
    const auto custom = RequestDigest::FromWords({"PQxx", "AAA", "BBB", "xSxx"});
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->Muddle("1,4,1700000000"), "PQBBB0000000071,4,1AAAS");
}

TEST(RequestDigestTest, HashIsStableSensitiveAndPinned) {
    const RequestDigest digest = RequestDigest::Default();
    const std::string hash = digest.Hash("1,4,1700000000");
    EXPECT_EQ(hash, RequestDigest::Md5Hex(digest.Muddle("1,4,1700000000")));
    // Pinned so that a change of the built-in words or of the construction is noticed: the
    // backend verifies with the same words.
    EXPECT_EQ(hash, "0c62c5e13057feb1e378ed3fc99e316c");
    // Hashing again on the same object must give the same result, so Hash may not carry state from
    // one call to the next.
    EXPECT_EQ(digest.Hash("1,4,1700000000"), hash);
    EXPECT_NE(digest.Hash("1,4,1700000001"), hash);
    EXPECT_NE(digest.Hash("2,4,1700000000"), hash);
    // A trailing blank changes the hash, so the value is not trimmed: signer and verifier must use
    // the same bytes.
    EXPECT_NE(digest.Hash("1,4,1700000000 "), hash);

    const auto other = RequestDigest::FromWords({"Zq8r", "mTk", "w3Y", "pLd9"});
    ASSERT_TRUE(other);
    EXPECT_NE(other->Hash("1,4,1700000000"), hash);

    EXPECT_TRUE(digest.Verify("1,4,1700000000", hash));
    EXPECT_FALSE(digest.Verify("1,4,1700000001", hash));
    // Dropping one character leaves 31 of the 32 hex digits; a partial match must not verify.
    EXPECT_FALSE(digest.Verify("1,4,1700000000", hash.substr(1)));
    EXPECT_FALSE(digest.Verify("1,4,1700000000", ""));
}

TEST(RequestDigestTest, WordSettingIsCheckedAndNeverEchoed) {
    // Exactly four words are needed. The first and last may be longer than two characters but not
    // shorter, since Muddle takes two from the first and the second one of the last. The second
    // word must have exactly three.
    const std::pair<const char*, bool> cases[] = {
        {"ab,cde,fgh,ij", true},
        {"日本,あいう,かきく,さし", true},  // lengths count
                                            // characters, not bytes
        {"abcdef,cde,fgh,ijkl", true},
        {"a,cde,fgh,ij", false},
        {"ab,cd,fgh,ij", false},
        {"ab,cdef,fgh,ij", false},
        {"ab,cde,fg,ij", false},
        {"ab,cde,fgh,i", false},
        {"ab,cde,fgh", false},
        {"ab,cde,fgh,ij,kl", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases) {
        std::string error;
        const auto words = RequestDigest::ParseWords(text, &error);
        EXPECT_EQ(words.has_value(), valid) << text;
        // The error text is filled exactly when parsing fails, so a caller may rely on either
        // sign.
        EXPECT_EQ(error.empty(), valid) << text;
        if (!valid) {
            EXPECT_EQ(error.find("fgh"), std::string::npos) << error;
        }
    }
}

TEST(RequestDigestTest, SettingComesFromTheFlagThenTheEnvironment) {
    const std::string builtIn = RequestDigest::Default().Hash("x");
    const std::string fromEnv = RequestDigest::FromWords({"ee", "eee", "eee", "ee"})->Hash("x");
    const std::string fromFlag = RequestDigest::FromWords({"ff", "fff", "fff", "ff"})->Hash("x");

    // The variable may be set in the shell that runs the tests, so it is cleared before the
    // built-in words are expected.
    unsetenv(RequestDigest::kWordsVariable);
    EXPECT_EQ(RequestDigest::FromSettings()->Hash("x"), builtIn);
    setenv(RequestDigest::kWordsVariable, "ee,eee,eee,ee", 1);
    EXPECT_EQ(RequestDigest::FromSettings()->Hash("x"), fromEnv);
    // The environment still holds the other words here, which shows that the flag wins.
    EXPECT_EQ(RequestDigest::FromSettings("ff,fff,fff,ff")->Hash("x"), fromFlag);

    // The second word is too short. A bad setting must give an error and not fall back silently to
    // the built-in words.
    setenv(RequestDigest::kWordsVariable, "ee,e,eee,ee", 1);
    std::string error;
    EXPECT_FALSE(RequestDigest::FromSettings(std::nullopt, &error).has_value());
    EXPECT_FALSE(error.empty());
    unsetenv(RequestDigest::kWordsVariable);
}

}  // namespace
