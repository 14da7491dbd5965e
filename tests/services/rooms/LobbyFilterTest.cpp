/*
 * Checks the small filter language that selects rooms by their properties. A text goes through
 * LobbyFilter::Parse, which yields either a filter or an error message, and the filter is then
 * matched against a property map. The tests cover evaluation, the widening rating windows,
 * malformed text, and the bounds on nesting and length.
 */
#include "services/rooms/rules/LobbyFilter.h"

#include <gtest/gtest.h>

namespace rooms {
namespace {

// A filter that fails to parse is recorded as a test failure and returns false. The check before
// Get() keeps it from being called on an error result.
bool Match(const std::string& filter, const ValueMap& props) {
    auto parsed = LobbyFilter::Parse(filter);
    EXPECT_TRUE(parsed.Ok()) << filter << ": " << parsed.Error();
    return parsed.Ok() && parsed.Get().Matches(props);
}

TEST(RoomsLobbyFilter, EvaluatesComparisonsAndLogic) {
    const ValueMap room{{"C0", Value(1)},
                        {"C1", Value(0)},
                        {"C2", Value(1523)},
                        {"name", Value("it's")},
                        {"f", Value(2.5)}};
    struct Case {
        const char* filter;
        bool expected;
    };
    // The table fixes the less obvious rules: an empty filter matches, keywords may be lower case,
    // and a doubled quote inside a string means one quote. A comparison with a missing property is
    // false even for <>.
    const Case cases[] = {
        {"", true},
        {"C0 = 1", true},
        {"C0 = 2", false},
        {"C0 <> 2", true},
        {"C0 != 1", false},
        {"C2 < 1523", false},
        {"C2 <= 1523", true},
        {"C2 > 1522", true},
        {"C2 >= 1524", false},
        {"C0 = 1 AND C1 = 0 AND C2 >= 1473 AND C2 < 1573", true},
        {"c0 = 1 and C1 = 1 or C2 = 1523", true},  // AND binds tighter than OR
        {"C0 = 1 AND (C1 = 1 OR C2 = 1)", false},
        {"NOT C0 = 2", true},
        {"not (C0 = 1 or C1 = 5)", false},
        {"NOT NOT C0 = 1", true},
        {"name = 'it''s'", true},
        {"name > 'a'", true},
        {"name = 1", false},  // a string is never equal to a number
        {"C0 = '1'", false},
        {"missing = 0", false},
        {"missing <> 0", false},
        {"f > 2 AND f < 3", true},
        {"C2 >= -5", true},
        {"  ( ( C0=1 ) )  ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Match(c.filter, room), c.expected) << c.filter;
    }
}

// The matchmaking windows around a rating of 1000 reach a room at 1523 only at ±1000.
TEST(RoomsLobbyFilter, RatingWindowsWidenUntilTheRoomIsInside) {
    const ValueMap room{{"C0", Value(1)}, {"C1", Value(0)}, {"C2", Value(1523)}};
    for (int range : {50, 100, 200, 400, 1000}) {
        // At 400 the window is 600 to 1400 and misses 1523. At 1000 it is 0 to 2000 and includes
        // it. The clamp keeps the lower bound from going negative for wider ranges.
        const int lo = std::max(0, 1000 - range);
        const int hi = 1000 + range;
        const std::string filter =
            "C0 = 1 AND C1 = 0 AND C2 >= " + std::to_string(lo) + " AND C2 < " + std::to_string(hi);
        EXPECT_EQ(Match(filter, room), range == 1000) << filter;
    }
}

// Each text must give an error with a message. Input left over after a complete expression counts
// as malformed, as in "C0 = 1 C1 = 2".
TEST(RoomsLobbyFilter, MalformedFiltersAreErrors) {
    const char* bad[] = {
        "C0 =",
        "= 1",
        "C0 1",
        "C0 == 1",
        "C0 = 1 AND",
        "(C0 = 1",
        "C0 = 1)",
        "C0 = 'open",
        "C0 = 1.5",
        "C0 = 99999999999999999999",
        "C0 = 1; DROP TABLE rooms",
        "C0 = 1 C1 = 2",
        "AND C0 = 1",
        "C0 ! 1",
        "C0 = x",
        "NOT",
        "()",
    };
    for (const char* filter : bad) {
        auto parsed = LobbyFilter::Parse(filter);
        EXPECT_FALSE(parsed.Ok()) << filter;
        EXPECT_FALSE(parsed.Error().empty()) << filter;
    }
}

TEST(RoomsLobbyFilter, DeepNestingAndLongTextAreRefusedNotOverflowed) {
    // The parentheses are balanced, so depth or length has to be the reason for refusal, not
    // syntax.
    std::string deep(5000, '(');
    EXPECT_FALSE(LobbyFilter::Parse(deep + "C0 = 1" + std::string(5000, ')')).Ok());
    std::string nots;
    // A chain of NOTs is bounded like parentheses: two are accepted in the table above, a hundred
    // are not.
    for (int i = 0; i < 100; ++i) {
        nots += "NOT ";
    }
    EXPECT_FALSE(LobbyFilter::Parse(nots + "C0 = 1").Ok());
    // Twenty levels must still parse, so the depth limit cannot be lowered beneath that.
    std::string shallow(20, '(');
    shallow += "C0 = 1";
    shallow.append(20, ')');
    EXPECT_TRUE(LobbyFilter::Parse(shallow).Ok());
    EXPECT_FALSE(LobbyFilter::Parse(std::string(LobbyFilter::kMaxLength + 1, ' ')).Ok());
}

}  // namespace
}  // namespace rooms
