/*
 * Pins down the results of the shared helpers for digests, seeded random numbers, shuffling and
 * time conversion. Many expected values are literals, so a changed algorithm fails even if its
 * output still looks plausible. The digest is also compared with the backend's RequestDigest,
 * which keeps the two implementations in step. The local time test changes the time zone of the
 * whole process and has to put it back before it ends.
 */
#include "game/common/Util.h"

#include "services/backend/api/RequestDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <numeric>

namespace {

using zephurra::CivilTime;
using zephurra::DateTime;
using zephurra::SubtractiveRandom;
using zephurra::Util;

TEST(UtilTest, HashIsTheSharedDigestOfTheMuddledText) {
    const std::string value = "1,4,1700000000";
    const std::string hash = Util::Hash(value);
    ASSERT_EQ(hash.size(), 32u);
    EXPECT_TRUE(std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    }));
    // The digest is the MD5 of the muddled text, not of the text itself, written as 32 lowercase
    // hex digits. The backend's shared digest muddles in the same way, so it must reach the same
    // result from the plain value.
    EXPECT_EQ(hash, backend::RequestDigest::Md5Hex(Util::Muddle(value)));
    EXPECT_EQ(hash, backend::RequestDigest::Shared().Hash(value));
    EXPECT_EQ(Util::Hash(value), hash);
    // Changing any one character changes the digest.
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::string changed = value;
        // The replacement always differs from the old character: a 9 becomes 8, anything else, the
        // commas included, becomes 9.
        changed[i] = changed[i] == '9' ? '8' : '9';
        EXPECT_NE(Util::Hash(changed), hash) << changed;
    }
    EXPECT_NE(Util::Hash(value + "0"), hash);
}

TEST(UtilTest, MuddleWrapsTheReversedTextInTheSaltWords) {
    const std::string muddled = Util::Muddle("12345");
    const std::string empty = Util::Muddle("");
    // The fixed words take 2 + 3 + 3 + 1 = 9 characters. The reversed text goes in after the first
    // five of them, so "12345" gives 14 characters with "54321" at positions 5 to 9, and cutting
    // those out leaves the result for the empty text.
    ASSERT_EQ(empty.size(), 2u + 3u + 3u + 1u);
    ASSERT_EQ(muddled.size(), empty.size() + 5);
    EXPECT_EQ(muddled.substr(5, 5), "54321");
    EXPECT_EQ(muddled.substr(0, 5) + muddled.substr(10), empty);
}

TEST(UtilTest, SubtractiveGeneratorGivesTheClassicSequence) {
    // The first outputs of the classic seeding for seeds 0 and 42.
    SubtractiveRandom zero(0);
    EXPECT_EQ(zero.NextRaw(), 1559595546);
    EXPECT_EQ(zero.NextRaw(), 1755192844);
    EXPECT_EQ(zero.NextRaw(), 1649316166);
    SubtractiveRandom fortyTwo(42);
    EXPECT_EQ(fortyTwo.NextRaw(), 1434747710);
    EXPECT_EQ(fortyTwo.NextRaw(), 302596119);
    EXPECT_EQ(fortyTwo.NextRaw(), 269548474);
    // The most negative seed has no absolute value; it is seeded as the largest one.
    SubtractiveRandom lowest(std::numeric_limits<std::int32_t>::min());
    SubtractiveRandom highest(std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(lowest.NextRaw(), highest.NextRaw());

    // The upper bound is exclusive, so Next(6) stays within 0 to 5. A bound of 0 gives 0 instead
    // of failing.
    SubtractiveRandom random(7);
    for (int i = 0; i < 10000; ++i) {
        const std::int32_t k = random.Next(6);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 6);
    }
    EXPECT_EQ(random.Next(0), 0);
    EXPECT_EQ(random.Next(1), 0);
}

TEST(UtilTest, StringHashIsFnv1a) {
    // The 32-bit hash is returned as a signed number. All three values have the top bit set and so
    // come out negative, which is why the literals are cast.
    EXPECT_EQ(Util::StringHash(""), static_cast<std::int32_t>(0x811c9dc5u));
    EXPECT_EQ(Util::StringHash("a"), static_cast<std::int32_t>(0xe40c292cu));
    EXPECT_EQ(Util::StringHash("foobar"), static_cast<std::int32_t>(0xbf9cf968u));
}

TEST(UtilTest, ShuffleOrderIsFixedBySeed) {
    std::vector<int> numbers(15);
    std::iota(numbers.begin(), numbers.end(), 0);
    const auto shuffled = Util::Shuffle(numbers, "room-42");
    // The literal order ties down everything from the seed text to the last swap. Any change to
    // the string hash, the generator or the way numbers are drawn would reorder existing shuffles
    // and fail here.
    EXPECT_EQ(shuffled, (std::vector<int>{4, 11, 7, 13, 3, 5, 12, 1, 9, 2, 0, 6, 8, 14, 10}));
    EXPECT_EQ(Util::Shuffle(numbers, "room-42"), shuffled);
    EXPECT_NE(Util::Shuffle(numbers, "room-43"), shuffled);
    EXPECT_EQ(numbers[0], 0) << "the input is left alone";
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), numbers.begin()));

    const std::vector<std::string> names{"a", "b", "c", "d", "e", "f"};
    EXPECT_EQ(Util::Shuffle(names, "seed"),
              (std::vector<std::string>{"c", "d", "e", "a", "b", "f"}));

    EXPECT_TRUE(Util::Shuffle(std::vector<int>{}, "x").empty());
    EXPECT_EQ(Util::Shuffle(std::vector<int>{9}, "x"), std::vector<int>{9});
}

TEST(UtilTest, UnixTimeConversions) {
    const DateTime leapDay = CivilTime{2024, 2, 29, 12, 34, 56}.ToUtc();
    // Midnight of that day is 1709164800, and 12:34:56 adds 45296 seconds.
    EXPECT_EQ(Util::DateTimeToUnixTime(leapDay), 1709210096u);
    EXPECT_EQ(Util::DateTimeToUnixTime(DateTime()), 0u);
    EXPECT_EQ(Util::UnixTimeToUTCDate(0), DateTime());
    EXPECT_EQ(CivilTime::Utc(Util::UnixTimeToUTCDate(1709210096)),
              (CivilTime{2024, 2, 29, 12, 34, 56}));

    // The round trip drops the fraction of a second.
    const DateTime withFraction = leapDay + std::chrono::milliseconds(999);
    EXPECT_EQ(Util::UnixTimeToUTCDate(Util::DateTimeToUnixTime(withFraction)), leapDay);

    // Out of range either way is clamped, not wrapped.
    EXPECT_EQ(Util::DateTimeToUnixTime(DateTime() - std::chrono::seconds(1)), 0u);
    EXPECT_EQ(Util::UnixTimeToUTCDate(std::numeric_limits<std::uint64_t>::max()), DateTime::max());
}

TEST(UtilTest, CivilTimeInUtcAndInTheLocalZone) {
    const char* oldTz = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards oldTz
    // only tells whether the variable was set at all.
    const std::string saved = oldTz ? oldTz : "";
    // POSIX counts the offset westwards, so "JST-9" is nine hours ahead of UTC. The C library
    // takes up the new value with tzset.
    setenv("TZ", "JST-9", 1);
    tzset();
    const DateTime localEpoch = CivilTime{1970, 1, 1, 0, 0, 0}.ToLocal();
    EXPECT_EQ(localEpoch, DateTime() - std::chrono::hours(9));
    EXPECT_EQ(CivilTime::Local(localEpoch), (CivilTime{1970, 1, 1, 0, 0, 0}));
    EXPECT_EQ(CivilTime::Utc(localEpoch), (CivilTime{1969, 12, 31, 15, 0, 0}));
    // 20:00 UTC plus nine hours is 05:00 the next day, here across the end of the year.
    EXPECT_EQ(CivilTime::Local(CivilTime{2023, 12, 31, 20, 0, 0}.ToUtc()),
              (CivilTime{2024, 1, 1, 5, 0, 0}));
    // An unset variable is removed again and not left as an empty one. The checks above are all
    // non-fatal, so this restore is reached even when one of them fails.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
