/*
 * Checks how script answers become results or error messages, and how the server time stamp is
 * kept, with no server involved. Each script test fills a backend::ScriptResult by hand and passes
 * it to a reader of BackendManager, which returns either the parsed answer or an error starting
 * with the script's name. These are plain tests without a fixture, so those that change static
 * state in DataManager or BackendManager reset it at their start and end.
 */
#include "BackendFixture.h"

#include "game/common/Util.h"

namespace zephurra::testing {
namespace {

using nlohmann::json;

// An answer type like the scripts' own, under a short name.
struct X : backend::UpdateReadOnlyDataAnswer {
    // The reader takes the prefix of its messages from this constant, so each message expected
    // below begins with "X".
    static constexpr const char* kFunctionName = "X";
};
// The json library finds this function by argument-dependent lookup, so it has to stay in the
// namespace of X. The cast picks the reader of the base type; without it the function would call
// itself without end.
void from_json(const json& j, X& x) {
    from_json(j, static_cast<backend::UpdateReadOnlyDataAnswer&>(x));
}

TEST(ScriptAnswer, CommonReadingNamesTheScript) {
    backend::ScriptResult none;
    backend::ScriptResult failed;
    failed.error = backend::ScriptExecutionError{"CloudScriptNotFound", "no such script"};
    backend::ScriptResult refused;
    refused.functionResult = json{{"error", "Short of gold"}};
    // A missing result and a result that holds a json null are different states of the optional,
    // yet both must read as "FunctionResult is null".
    backend::ScriptResult nullResult;
    nullResult.functionResult = json(nullptr);
    // Messages of the reader itself have a space after the colon. An error code or refusal passed
    // on from the script has none, and for a failed script the code "CloudScriptNotFound" is used,
    // not its longer text.
    const struct {
        const backend::ScriptResult* answer;
        std::string message;
    } cases[] = {{&none, "X: FunctionResult is null"},
                 {&nullResult, "X: FunctionResult is null"},
                 {&failed, "X:CloudScriptNotFound"},
                 {&refused, "X:Short of gold"}};
    for (const auto& c : cases) {
        const auto read = BackendManager::ReadScriptAnswer<X>(*c.answer);
        ASSERT_FALSE(read.ok()) << c.message;
        EXPECT_EQ(read.error().message, c.message);
        // Never a code that would ask for a new sign-in.
        EXPECT_EQ(read.error().code, 0);
    }
    backend::ScriptResult fine;
    fine.functionResult = json{{"updated", json::array({"gun"})}};
    const auto read = BackendManager::ReadScriptAnswer<X>(fine);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->updated, std::vector<std::string>{"gun"});
    // A field under another name is an answer of another shape.
    fine.functionResult = json{{"updated", "gun"}};
    // Here "updated" holds a plain string where a list is wanted. The failed conversion comes back
    // as an error and does not escape as an exception.
    EXPECT_EQ(BackendManager::ReadScriptAnswer<X>(fine).error().message, "X: Json parse error.");
}

TEST(ScriptAnswer, InitPlayerReading) {
    DataManager::ResetForTests();
    // The read-only data starts empty, so the "gun" and "cat" entries found below can only come
    // from the answer.
    DataManager::SetUserReadOnlyData({});
    backend::ScriptResult answer;
    answer.functionResult = json{
        {"result",
         {{"ItemGrantResults",
           json::array({{{"ItemId", "gun1"}, {"ItemInstanceId", "i1"}, {"ItemClass", "gun"}},
                        {{"ItemId", "cat1"}, {"ItemInstanceId", "i2"}, {"ItemClass", "cat"}}})}}},
        {"gun", "gun1"},
        {"cat", "cat1"}};
    int events = 0;
    // Counts notifications: two granted items must raise one event for the whole answer, not one
    // each.
    DataManager::OnInventoryChanged.Add([&] { ++events; });
    EXPECT_FALSE(BackendManager::ReadInitPlayerAnswer(answer).has_value());
    EXPECT_EQ(events, 1);
    ASSERT_EQ(DataManager::UserInventory->size(), 2u);
    const auto& first = DataManager::UserInventory->front();
    EXPECT_EQ(first.itemId, "gun1");
    EXPECT_EQ(first.itemInstanceId, "i1");
    EXPECT_EQ(first.itemClass, "gun");
    // The answer carries no display name; it is built from a fixed prefix and the item id. The
    // sign-in tests use this prefix to tell items taken from this answer from items loaded from
    // the server.
    EXPECT_EQ(first.displayName, "初期アイテムgun1");
    EXPECT_EQ(DataManager::UserReadOnlyData->at("gun").value, "gun1");
    EXPECT_EQ(DataManager::UserReadOnlyData->at("cat").value, "cat1");

    // Four wrong shapes: no "result", a number in place of the list, a number as item id, and an
    // array in place of the whole object. Each must give the same parse error.
    const json broken[] = {json{{"gun", "gun1"}}, json{{"result", {{"ItemGrantResults", 5}}}},
                           json{{"result", {{"ItemGrantResults", json::array({{{"ItemId", 1}}})}}}},
                           json::array()};
    for (const json& result : broken) {
        answer.functionResult = result;
        const auto error = BackendManager::ReadInitPlayerAnswer(answer);
        ASSERT_TRUE(error.has_value()) << result;
        EXPECT_EQ(error->message, "InitPlayer: Json parse error.") << result;
    }
    // No result at all is told apart from a malformed one by its own message.
    answer.functionResult.reset();
    EXPECT_EQ(BackendManager::ReadInitPlayerAnswer(answer)->message,
              "InitPlayer: FunctionResult is null");
    DataManager::ResetForTests();
}

TEST(ScriptAnswer, LogMessageIsReportUnderscoreName) {
    backend::ClientError error;
    error.report = "scripts NotAuthenticated: expired";
    error.name = "NotAuthenticated";
    EXPECT_EQ(BackendManager::LogMessage(error),
              "scripts NotAuthenticated: expired_NotAuthenticated");
}

TEST(ServerTimeStamp, FollowsTheMonotonicClockFromTheLastServerDate) {
    // A server date left by an earlier test would spoil the first check, which needs the state
    // before any server has answered.
    BackendManager::ResetForTests();
    DateTime now = CivilTime{2026, 12, 23, 6, 0, 0}.ToUtc();
    auto steady = std::chrono::steady_clock::time_point{} + std::chrono::hours(100);
    // Both sources read locals by reference, so changing now or steady below moves the clock that
    // BackendManager sees.
    BackendManager::nowSource = [&] { return now; };
    BackendManager::steadySource = [&] { return steady; };
    // Without a server date the stamp is the device's UTC time in whole seconds.
    EXPECT_EQ(BackendManager::CurrentServerTimeStamp(), 1798005600u);
    // A server an hour behind, then 90.5 s of real time.
    BackendManager::SetServerDate("2026-12-23T05:00:00Z");
    EXPECT_EQ(BackendManager::CurrentServerTimeStamp(), 1798002000u);
    // 90.5 s are cut to whole seconds: 1798002000 + 90 = 1798002090.
    steady += std::chrono::milliseconds(90500);
    EXPECT_EQ(BackendManager::CurrentServerTimeStamp(), 1798002090u);
    // Setting the device's clock (a day back) changes nothing once the server has told.
    now -= std::chrono::hours(24);
    EXPECT_EQ(BackendManager::CurrentServerTimeStamp(), 1798002090u);

    // The accepted texts show the offset taken off (09:00 at +09:00 is midnight UTC), a blank in
    // place of the "T", and the fraction .250 dropped. A month 13 or trailing text makes the whole
    // date ignored.
    const struct {
        const char* text;
        std::uint64_t stamp;  // right after the call; 0: the text is ignored
    } cases[] = {{"2027-01-01T00:00:00Z", 1798761600u},
                 {"2027-01-01T09:00:00+09:00", 1798761600u},
                 {"2027-01-01 00:00:10.250Z", 1798761610u},
                 {"not a date", 0},
                 {"2027-13-01T00:00:00Z", 0},
                 {"2027-01-01T00:00:00Zjunk", 0}};
    for (const auto& c : cases) {
        // The steady clock stands still in this loop, so after an ignored text the stamp must
        // equal this value exactly.
        const std::uint64_t before = BackendManager::CurrentServerTimeStamp();
        BackendManager::SetServerDate(c.text);
        EXPECT_EQ(BackendManager::CurrentServerTimeStamp(), c.stamp != 0 ? c.stamp : before)
            << c.text;
    }
    // The clock sources refer to locals of this test, so they must not be called after it returns.
    BackendManager::ResetForTests();
}

}  // namespace
}  // namespace zephurra::testing
