/*
 * Runs server scripts through the client and separates three levels of failure: the call itself
 * fails, the call succeeds but the script could not run, or the script runs and refuses in its own
 * result. Each test starts with a login on a new device. The signed script is called after
 * InitPlayer, and its value is sent twice to show that a repeat is refused.
 */
#include "ClientFixture.h"

namespace backend::testing {
namespace {

using BackendClientScriptsTest = ClientFixture;

TEST_F(BackendClientScriptsTest, ScriptAnswersWithItsFunctionResult) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    auto answer = Script(*client_, "InitPlayer");
    ASSERT_TRUE(answer.ok()) << answer.error().report;
    EXPECT_EQ(answer->functionName, "InitPlayer");
    EXPECT_FALSE(answer->error);
    ASSERT_TRUE(answer->functionResult);
    const auto& result = *answer->functionResult;
    EXPECT_EQ(result.value("gun", ""), "gun1");
    EXPECT_EQ(result.value("cat", ""), "cat1");
    const auto& grants = result["result"]["ItemGrantResults"];
    ASSERT_TRUE(grants.is_array());
    std::vector<std::string> ids;
    for (const auto& grant : grants) {
        ids.push_back(grant.value("ItemId", ""));
        EXPECT_FALSE(grant.value("ItemInstanceId", "").empty());
    }
    // Comparing whole vectors fixes the order and the number of grants too, so an extra or
    // repeated item fails the test.
    EXPECT_EQ(ids, (std::vector<std::string>{"gun1", "cat1", "perk1"}));
}

TEST_F(BackendClientScriptsTest, UnknownScriptIsAnExecutionError) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    auto answer = Script(*client_, "NoSuchScript");
    // The call counts as successful although the script does not exist; the failure is in
    // answer->error, and functionResult stays unset.
    ASSERT_TRUE(answer.ok()) << answer.error().report;
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->name, "CloudScriptNotFound");
    EXPECT_FALSE(answer->functionResult);
}

TEST_F(BackendClientScriptsTest, SignedParametersArriveAsSent) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    ASSERT_TRUE(Script(*client_, "InitPlayer").ok());
    // The value is kept in a variable because the replay below has to send exactly the same text.
    const std::string value = "1,4," + std::to_string(Now());
    auto won = SignedScript(*client_, "UpdateExp", value);
    ASSERT_TRUE(won.ok() && won->functionResult) << won.error().report;
    const auto& result = *won->functionResult;
    EXPECT_FALSE(result.contains("error")) << result.dump();
    EXPECT_TRUE(result["newLv"].is_number_integer());
    EXPECT_GT(result.value("newExp", 0), 0);
    EXPECT_EQ(result.value("rank", -1), 20);

    // A refusal is part of the function result, not an error of the call.
    auto replayed = SignedScript(*client_, "UpdateExp", value);
    ASSERT_TRUE(replayed.ok() && replayed->functionResult);
    EXPECT_EQ(replayed->functionResult->value("error", ""), "Value already used");
    // The value differs from the one already used, so the refusal is due to the hash and not to
    // the replay check.
    auto forged = Script(*client_, "UpdateExp",
                         {{"value", "1,6," + std::to_string(Now())}, {"hash", "0123"}});
    ASSERT_TRUE(forged.ok() && forged->functionResult);
    EXPECT_EQ(forged->functionResult->value("error", ""), "Invalid hash");
}

TEST_F(BackendClientScriptsTest, ScriptNameCannotReachAnotherRoute) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    // Put into a request path unchecked, these names would climb to another route, start a query
    // string or leave a space in the path. Each must fail as a call, unlike an unknown but
    // well-formed name, which gives an execution error.
    for (const char* name : {"../player/inventory", "InitPlayer?x=1", "Init Player"}) {
        auto answer = Script(*client_, name);
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_EQ(answer.error().code, 1123) << name << ": " << answer.error().report;
    }
}

}  // namespace
}  // namespace backend::testing
