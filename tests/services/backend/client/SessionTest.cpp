/*
 * Follows a session from the first login on a device through to a ban, using the server for the
 * outcome and the client's own state for whether it counts as signed in. A device id stands for an
 * account, so tests that need the same account again keep the id and log in with it a second time.
 * Login can also carry a set of optional parts, and these are checked for presence before they are
 * read. The last test decodes a room token by hand to see which player it names.
 */
#include "ClientFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace backend::testing {
namespace {

using BackendClientSessionTest = ClientFixture;

// Compares by itemId, the catalog id, and not by the id of the single instance. An empty inventory
// gives false.
bool HasItem(const std::vector<ItemInstance>& items, const std::string& itemId) {
    return std::any_of(items.begin(), items.end(),
                       [&](const ItemInstance& item) { return item.itemId == itemId; });
}

TEST_F(BackendClientSessionTest, NewDeviceCreatesAccountAndSameDeviceFindsIt) {
    // Kept for the second login below; another NewDevice() call would lead to a different account.
    const std::string device = NewDevice();
    auto first = Login(*client_, device);
    ASSERT_TRUE(first.ok()) << first.error().report;
    EXPECT_TRUE(first->newlyCreated);
    EXPECT_FALSE(first->playerId.empty());
    EXPECT_GT(first->ticketExpiresAt, Now());
    EXPECT_TRUE(client_->IsSignedIn());
    EXPECT_EQ(client_->PlayerId(), first->playerId);

    const CombinedInfo& info = first->infoResult;
    // These parts are optionals, and the checks below dereference them, so a missing one has to
    // end the test here.
    ASSERT_TRUE(info.playerProfile && info.userInventory && info.userReadOnlyData &&
                info.userVirtualCurrency && info.playerStatistics && info.titleData);
    EXPECT_EQ(info.playerProfile->playerId, first->playerId);
    EXPECT_FALSE(info.playerProfile->displayName);
    EXPECT_TRUE(info.userInventory->empty());
    // The key is absent until InitPlayer has run. The second login finds it with the value "gun1",
    // so this line shows that the script wrote it.
    EXPECT_FALSE(info.userReadOnlyData->contains("gun"));
    for (const char* code : {"GO", "FG", "CA"})
        EXPECT_TRUE(info.userVirtualCurrency->balances.contains(code)) << code;
    EXPECT_TRUE(info.titleData->contains("expTable"));
    EXPECT_TRUE(info.titleData->contains("andVer"));

    // It has to run before the second login, which reads the items and data that it grants.
    auto init = Script(*client_, "InitPlayer");
    ASSERT_TRUE(init.ok() && init->functionResult);

    // Another client on the same device: the same account, a new ticket, the granted items.
    auto other = MakeClient(server_->BaseUrl());
    auto second = Login(*other, device);
    ASSERT_TRUE(second.ok()) << second.error().report;
    EXPECT_FALSE(second->newlyCreated);
    EXPECT_EQ(second->playerId, first->playerId);
    // Each login gives its own ticket, even for the same account.
    EXPECT_NE(other->SessionTicket(), client_->SessionTicket());
    ASSERT_TRUE(second->infoResult.userInventory && second->infoResult.userReadOnlyData);
    EXPECT_TRUE(HasItem(*second->infoResult.userInventory, "gun1"));
    EXPECT_TRUE(HasItem(*second->infoResult.userInventory, "cat1"));
    EXPECT_EQ(second->infoResult.userReadOnlyData->at("gun").value, "gun1");
}

TEST_F(BackendClientSessionTest, LoginAsksOnlyForTheRequestedParts) {
    DeviceLoginRequest request;
    request.deviceId = NewDevice();
    // The flags are positional. The second and the last are set, and the answer must then hold the
    // inventory and the title data, while the profile and the currency stay unset.
    request.infoRequest = CombinedInfoRequest{false, true, false, false, false, true};
    auto login = Await<LoginResult>(
        [&](auto callback) { client_->LoginWithDevice(request, std::move(callback)); });
    ASSERT_TRUE(login.ok()) << login.error().report;
    EXPECT_FALSE(login->infoResult.playerProfile);
    EXPECT_TRUE(login->infoResult.userInventory);
    EXPECT_FALSE(login->infoResult.userVirtualCurrency);
    EXPECT_TRUE(login->infoResult.titleData);
}

TEST_F(BackendClientSessionTest, UnknownDeviceWithoutCreateIsAccountNotFound) {
    DeviceLoginRequest request;
    request.deviceId = NewDevice();
    // Without this, the unknown device would get a new account and the login would succeed, as in
    // the first test.
    request.createAccount = false;
    auto login = Await<LoginResult>(
        [&](auto callback) { client_->LoginWithDevice(request, std::move(callback)); });
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error().code, 1001);
    EXPECT_EQ(login.error().name, "AccountNotFound");
    // A failed login must not leave the client in a signed-in state.
    EXPECT_FALSE(client_->IsSignedIn());
}

TEST_F(BackendClientSessionTest, CallsWithoutLoginAreNotAuthenticated) {
    auto time = Await<ServerTime>([&](auto callback) { client_->GetTime(std::move(callback)); });
    ASSERT_FALSE(time.ok());
    const ClientError& error = time.error();
    // The refusal comes from the server, so its kind is kService with a real HTTP status, unlike a
    // request that the client rejects before sending.
    EXPECT_EQ(error.kind, ClientError::Kind::kService);
    EXPECT_EQ(error.code, ClientError::kNotAuthenticated);
    EXPECT_EQ(error.name, "NotAuthenticated");
    EXPECT_FALSE(error.message.empty());
    EXPECT_NE(error.report.find("NotAuthenticated"), std::string::npos);
    EXPECT_EQ(error.httpStatus, 401);

    // A forgotten session is no session: the script route refuses as well.
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    client_->ForgetSession();
    EXPECT_FALSE(client_->IsSignedIn());
    auto script = Script(*client_, "InitPlayer");
    ASSERT_FALSE(script.ok());
    EXPECT_EQ(script.error().code, ClientError::kNotAuthenticated);
}

TEST_F(BackendClientSessionTest, BannedAccountIsRefusedOnCallsAndLogin) {
    const std::string device = NewDevice();
    auto login = Login(*client_, device);
    ASSERT_TRUE(login.ok()) << login.error().report;
    // The ban is set while the client still holds its ticket. The inventory call then shows that
    // an existing session is refused, and the login after it shows that a new one cannot be
    // opened.
    ASSERT_EQ(server_->Command({"player", "ban", login->playerId}), 0);

    auto inventory = Await<InventoryResult>(
        [&](auto callback) { client_->GetUserInventory(std::move(callback)); });
    ASSERT_FALSE(inventory.ok());
    EXPECT_EQ(inventory.error().code, ClientError::kAccountBanned);
    auto again = Login(*client_, device);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ClientError::kAccountBanned);
    EXPECT_EQ(again.error().name, "AccountBanned");
}

TEST_F(BackendClientSessionTest, RoomTokenNamesThePlayer) {
    auto login = Login(*client_, NewDevice());
    ASSERT_TRUE(login.ok()) << login.error().report;
    auto token = Await<RoomTokenResult>(
        [&](auto callback) { client_->RequestRoomToken("rooms-app", std::move(callback)); });
    ASSERT_TRUE(token.ok()) << token.error().report;
    EXPECT_GT(token->expiresAt, Now());

    // header.claims.signature, the claims in Base64url.
    const auto first = token->token.find('.');
    // One check on the second dot covers both. If there is no first dot, first is npos, first + 1
    // wraps to 0, and this search finds nothing either.
    const auto second = token->token.find('.', first + 1);
    ASSERT_NE(second, std::string::npos);
    std::string claims = token->token.substr(first + 1, second - first - 1);
    // Base64url uses - and _ where the standard alphabet has + and /, so both are mapped back
    // before the lookup in kAlphabet.
    std::replace(claims.begin(), claims.end(), '-', '+');
    std::replace(claims.begin(), claims.end(), '_', '/');
    // Tokens leave out the padding; this restores a length divisible by four, so 6 characters get
    // two = signs.
    while (claims.size() % 4 != 0)
        claims += '=';
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : claims) {
        if (c == '=')
            break;
        // Each character adds six bits, and a byte is taken as soon as eight are waiting. For "ey"
        // the indexes are 30 and 50, so the buffer holds 30 * 64 + 50 = 1970 with 12 bits;
        // shifting right by 4 gives 123, which is '{', and 4 bits remain. Higher bits that were
        // already written are removed by the mask.
        buffer = (buffer << 6) | static_cast<unsigned>(kAlphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // With exceptions turned off, bad input gives a discarded value, which the is_object() check
    // below reports together with the decoded text.
    const auto parsed = nlohmann::json::parse(decoded, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << decoded;
    EXPECT_EQ(parsed.value("sub", ""), login->playerId);
}

}  // namespace
}  // namespace backend::testing
