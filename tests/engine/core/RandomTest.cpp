#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/RandomStream.h"

namespace enginetest {
namespace {

using namespace engine;

// The expected numbers were computed separately from the generator's definition (splitmix64
// seeding, xorshift128, multiply-shift ranges, 24-bit unit floats). If they change, every
// seeded sequence the game relies on has changed with them.
TEST(Random, ASeedGivesTheSameNumbersEverywhere) {
    Random::InitState(42);
    const int expected[] = {35, 34, 86, 54, 94, 61, 18, 78, 38, 84};
    for (int value : expected)
        EXPECT_EQ(Random::Range(0, 100), value);

    RandomStream raw(42);
    EXPECT_EQ(raw.NextUInt(), 1543815037u);
    EXPECT_EQ(raw.NextUInt(), 1481044185u);

    RandomStream negative(7);
    const int expectedNegative[] = {3, 4, 3, 0, 0, -1, -3, -2, 3, -5};
    for (int value : expectedNegative)
        EXPECT_EQ(negative.Range(-5, 5), value);

    RandomStream unit(42);
    EXPECT_FLOAT_EQ(unit.value(), 0.3594474494457245f);
    EXPECT_FLOAT_EQ(unit.value(), 0.3448324501514435f);
    EXPECT_FLOAT_EQ(unit.value(), 0.8639830350875854f);

    RandomStream span(123);
    EXPECT_FLOAT_EQ(span.Range(-2.0f, 3.0f), 0.07564783096313477f);
    EXPECT_FLOAT_EQ(span.Range(-2.0f, 3.0f), -0.8653678894042969f);
    EXPECT_FLOAT_EQ(span.Range(-2.0f, 3.0f), 1.580197811126709f);
}

TEST(Random, ReseedingRepeatsAndStreamsAreIndependent) {
    RandomStream a(9);
    Random::InitState(9);
    RandomStream b(9);
    for (int i = 0; i < 5; ++i)
        (void)Random::value();  // the shared stream moves on its own
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));

    const RandomStream::State saved = a.state();
    const int next = a.Range(0, 1 << 30);
    a.SetState(saved);
    EXPECT_EQ(a.Range(0, 1 << 30), next);
}

TEST(Random, RangesStayInsideTheirBounds) {
    RandomStream r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        sawLow |= v == -3;
        sawHigh |= v == 2;
        const float f = r.Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        const Vector2 p = r.insideUnitCircle();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        ASSERT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
    // The full int range does not overflow.
    const int wide = r.Range(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
}

}  // namespace
}  // namespace enginetest
