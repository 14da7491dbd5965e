/*
 * Follows a player's session through the server: signing in by device, the ticket that later calls
 * carry, bans, room tokens, display names, profile language, title content and rate limits.
 * Signing in returns a player ID and a ticket, and InitPlayer then gives a new account its first
 * items. Most tests use the shared server, but those that need a short ticket lifetime or a tight
 * allowance start their own with matching options. Some results are read back from the store,
 * where no answer shows them.
 */
#include "SharedServer.h"

#include "services/backend/server/core/Crypto.h"

#include <thread>

namespace backend::testing {
namespace {

using nlohmann::json;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class BackendSessionTest : public SharedServer {};

TEST_F(BackendSessionTest, NewDeviceSignsInWithEmptyProfileThenInitPlayerSetsItUp) {
    const std::string device = NewDevice();
    const json info = {{"getPlayerProfile", true},    {"getUserInventory", true},
                       {"getUserReadOnlyData", true}, {"getUserVirtualCurrency", true},
                       {"getPlayerStatistics", true}, {"getTitleData", true}};
    auto first = server_->Post(
        "/v1/login/device", {{"deviceId", device}, {"createAccount", true}, {"infoRequest", info}});
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["newlyCreated"].get<bool>());
    EXPECT_EQ(first.body["sessionTicket"].get<std::string>().size(), 64u);
    const auto& combined = first.body["infoResult"];
    EXPECT_TRUE(combined["userInventory"].empty());
    EXPECT_EQ(combined["userVirtualCurrency"], json({{"CA", 0}, {"FG", 0}, {"GO", 0}}));
    // The first twelve characters hold the first four level steps with their commas.
    EXPECT_EQ(combined["titleData"]["expTable"].get<std::string>().substr(0, 12), "0,20,60,120,");
    // Before InitPlayer the account exists but has no equipment, which is the state a new client
    // has to handle.
    EXPECT_FALSE(combined["userReadOnlyData"].contains("gun"));

    Session session{first.body["playerId"], first.body["sessionTicket"]};
    auto init = server_->Script(session, "InitPlayer");
    ASSERT_TRUE(init.is_object()) << init;
    EXPECT_EQ(init["gun"], "gun1");
    EXPECT_EQ(init["cat"], "cat1");
    const auto& grants = init["result"]["ItemGrantResults"];
    ASSERT_EQ(grants.size(), 3u);
    for (const auto& grant : grants) {
        EXPECT_FALSE(grant["ItemInstanceId"].get<std::string>().empty());
        EXPECT_TRUE(grant.contains("ItemClass"));
    }

    // A second run (set-up cut short) grants nothing twice.
    auto again = server_->Script(session, "InitPlayer");
    // The comparison includes the instance IDs, so the second run has to return the very items of
    // the first, not new ones of the same kind.
    EXPECT_EQ(again["result"]["ItemGrantResults"], grants);

    // createAccount is left out this time, since the device already has an account.
    auto second = server_->Post("/v1/login/device", {{"deviceId", device}, {"infoRequest", info}});
    ASSERT_EQ(second.status, 200);
    EXPECT_FALSE(second.body["newlyCreated"].get<bool>());
    EXPECT_EQ(second.body["playerId"], session.playerId);
    EXPECT_EQ(second.body["infoResult"]["userInventory"].size(), 3u);
    EXPECT_EQ(second.body["infoResult"]["userReadOnlyData"]["gun"]["value"], "gun1");
}

TEST_F(BackendSessionTest, MissingUnknownAndMalformedTicketsAreNotAuthenticated) {
    // Scripts check the ticket inside their own transaction; an unknown script or bad
    // parameters still answer "not authenticated" first.
    for (const std::string ticket : {"", "0123456789abcdef", "Bearer"}) {
        for (const auto& [path, body] : std::vector<std::pair<std::string, json>>{
                 {"/v1/scripts/InitPlayer", json::object()},
                 {"/v1/scripts/NoSuchScript", json::object()},
                 {"/v1/scripts/LoginBonus", {{"parameters", "not an object"}}},
                 {"/v1/player/display-name", {{"displayName", "Tama"}}}}) {
            // The paths mix an existing script, an unknown one, broken parameters and an ordinary
            // route. All must give the same 401, so a caller without a ticket cannot tell which
            // scripts exist.
            auto answer = server_->Post(path, body, ticket);
            EXPECT_EQ(answer.status, 401) << path;
            EXPECT_EQ(answer.body["code"], 1074) << path;
            EXPECT_EQ(answer.body["error"], "NotAuthenticated");
            EXPECT_TRUE(answer.body.contains("errorMessage"));
            EXPECT_TRUE(answer.body.contains("errorReport"));
        }
    }
    auto noDevice = server_->Post("/v1/login/device", json::object());
    EXPECT_EQ(noDevice.body["code"], 1000);
    auto notJson = server_->Post("/v1/login/device", "{", "");
    EXPECT_EQ(notJson.status, 400);
}

TEST_F(BackendSessionTest, TheAuthorizationHeaderIsComparedAsSent) {
    Session session = server_->Login(NewDevice());
    ASSERT_EQ(server_->Get("/v1/player/inventory", session.ticket).status, 200);
    // The first digit of the ticket written as %xx, e.g. "a" as "%61".
    std::string escaped = session.ticket;
    const auto digit = escaped.find_first_of("0123456789");
    ASSERT_NE(digit, std::string::npos);
    // The digits 0 to 9 are 0x30 to 0x39 in ASCII, so putting %3 in front of the digit escapes it:
    // "ab7c" becomes "ab%37c".
    escaped.replace(digit, 1, "%3" + std::string(1, escaped[digit]));
    // If the header were percent-decoded, the second string would turn back into the valid ticket,
    // and the first would become the ticket followed by a NUL, which a comparison of C strings
    // would accept.
    for (const std::string& forged : {session.ticket + "%00x", escaped}) {
        auto answer = server_->Get("/v1/player/inventory", forged);
        EXPECT_EQ(answer.status, 401) << forged;
        EXPECT_EQ(answer.body["code"], 1074) << forged;
        auto script = server_->Post("/v1/scripts/CountUpDisconnect", json::object(), forged);
        EXPECT_EQ(script.status, 401) << forged;
    }
}

TEST_F(BackendSessionTest, BannedAccountIsRefusedAtLoginAndOnLaterCalls) {
    const std::string device = NewDevice();
    Session session = server_->Login(device);
    ASSERT_FALSE(session.ticket.empty());
    // The ban comes after the sign-in on purpose, so that a ticket issued earlier is tested too.
    // It is refused with the ban's code 1002, not as an unknown ticket.
    ASSERT_EQ(server_->Command({"player", "ban", session.playerId}), 0);

    auto login = server_->Post("/v1/login/device", {{"deviceId", device}});
    EXPECT_EQ(login.status, 403);
    EXPECT_EQ(login.body["code"], 1002);
    auto call = server_->Get("/v1/player/inventory", session.ticket);
    EXPECT_EQ(call.body["code"], 1002);
    auto script = server_->Post("/v1/scripts/LoginBonus", json::object(), session.ticket);
    EXPECT_EQ(script.status, 403);
    EXPECT_EQ(script.body["code"], 1002);

    // Lifting the ban must let the same device sign in again.
    ASSERT_EQ(server_->Command({"player", "ban", session.playerId, "--lift"}), 0);
    EXPECT_EQ(server_->Post("/v1/login/device", {{"deviceId", device}}).status, 200);
}

TEST_F(BackendSessionTest, RoomTokenIsAnHs256JwtForThePlayer) {
    Session session = server_->Login(NewDevice());
    auto answer = server_->Post("/v1/rooms/token", json::object(), session.ticket);
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    const std::string token = answer.body["token"];
    // A JWT has three parts joined by dots, and the signature covers the first two including the
    // dot between them. In "h.p.s" the dots are at 1 and 3, so the signed text is "h.p" and the
    // claims are the one character from index 2.
    const auto firstDot = token.find('.');
    const auto lastDot = token.rfind('.');
    ASSERT_NE(firstDot, lastDot);
    const std::string signingInput = token.substr(0, lastDot);
    // The signature is computed again here with the shared key, so the test does not depend on the
    // server to verify its own token.
    EXPECT_EQ(token.substr(lastDot + 1),
              Crypto::Base64UrlEncode(Crypto::HmacSha256("test-room-secret", signingInput)));
    const auto header = json::parse(*Crypto::Base64Decode(token.substr(0, firstDot)));
    EXPECT_EQ(header["alg"], "HS256");
    const auto claims =
        json::parse(*Crypto::Base64Decode(token.substr(firstDot + 1, lastDot - firstDot - 1)));
    EXPECT_EQ(claims["sub"], session.playerId);
    EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 3600);
}

TEST_F(BackendSessionTest, DisplayNamesAreCheckedAndStoredVerbatim) {
    Session a = server_->Login(NewDevice());
    Session b = server_->Login(NewDevice());
    // Ten characters plus at most two digits stay within the limit of twelve. The quote and dashes
    // would upset a query built by joining strings, so the name must come back unchanged.
    const std::string name = "x'; DROP--" + std::to_string(BackendProcess::Now() % 100);
    // Two characters are too few and thirteen too many.
    for (const std::string bad : {"ab", "abcdefghijklm"}) {
        auto refused = server_->Post("/v1/player/display-name", {{"displayName", bad}}, a.ticket);
        EXPECT_EQ(refused.body["code"], 1000) << bad;
    }
    // Twelve characters of Japanese fit although they take 36 bytes.
    const std::string japanese =
        "ねこねこねこねこねこ" + std::to_string(BackendProcess::Now() % 100);
    EXPECT_EQ(
        server_->Post("/v1/player/display-name", {{"displayName", japanese}}, b.ticket).status,
        200);

    ASSERT_EQ(server_->Post("/v1/player/display-name", {{"displayName", name}}, a.ticket).status,
              200);
    // Names that differ only in case count as the same. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    std::string upper = name;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto taken = server_->Post("/v1/player/display-name", {{"displayName", upper}}, b.ticket);
    EXPECT_EQ(taken.body["errorMessage"], "Name not available");
    EXPECT_EQ(taken.body["code"], 1058);
    auto profile = server_->Get("/v1/player/profile", a.ticket);
    // The name is compared in folded form but returned in the spelling that was sent.
    EXPECT_EQ(profile.body["profile"]["displayName"], name);
}

TEST_F(BackendSessionTest, DisplayNamesRefuseC1ControlsAndFoldCaseTheUnicodeWay) {
    Session a = server_->Login(NewDevice());
    Session b = server_->Login(NewDevice());
    // C1 controls: U+009B (the 8-bit CSI), U+0085 (next line), U+0080; C0 and DEL as before.
    for (const std::string bad :
         {"Tama\u009b31m", "Tama\u0085x", "\u0080Tama", "Tama\x1bx", "Tama\x7fx"}) {
        auto refused = server_->Post("/v1/player/display-name", {{"displayName", bad}}, a.ticket);
        EXPECT_EQ(refused.status, 400) << bad;
        EXPECT_EQ(refused.body["code"], 1000) << bad;
    }
    // Latin-1 letters beyond the controls are names like any other.
    const std::string suffix = std::to_string(BackendProcess::Now() % 10000);
    ASSERT_EQ(
        server_->Post("/v1/player/display-name", {{"displayName", "\u00c4rger" + suffix}}, a.ticket)
            .status,
        200);
    ASSERT_EQ(
        server_
            ->Post("/v1/player/display-name", {{"displayName", "Stra\u00dfe" + suffix}}, b.ticket)
            .status,
        200);
    // A third player asks for the names, so each refusal is about a name held by someone else.
    Session c = server_->Login(NewDevice());
    // Upper-case umlaut against lower-case, a decomposed umlaut, and the full folding of sharp s.
    for (const std::string& taken :
         {"\u00e4RGER" + suffix, "A\u0308rger" + suffix, "STRASSE" + suffix, "strasse" + suffix}) {
        auto answer = server_->Post("/v1/player/display-name", {{"displayName", taken}}, c.ticket);
        EXPECT_EQ(answer.body["code"], 1058) << taken;
    }
}

TEST_F(BackendSessionTest, ProfileLanguageChecksTheExpectedVersion) {
    Session session = server_->Login(NewDevice());
    auto profile = server_->Get("/v1/player/profile", session.ticket);
    ASSERT_EQ(profile.body["profile"]["version"], 0);
    // The change is accepted only if the caller names the current version, and it raises that
    // version by one. The second call still says 0, so it is refused and "ja" stays in place.
    auto set = server_->Post("/v1/player/profile/language",
                             {{"language", "ja"}, {"expectedVersion", 0}}, session.ticket);
    EXPECT_EQ(set.body["version"], 1);
    auto stale = server_->Post("/v1/player/profile/language",
                               {{"language", "en"}, {"expectedVersion", 0}}, session.ticket);
    EXPECT_EQ(stale.body["code"], 1139);
    EXPECT_EQ(server_->Get("/v1/player/profile", session.ticket).body["profile"]["language"], "ja");
}

TEST_F(BackendSessionTest, TitleContentTimeEventsAndPush) {
    Session session = server_->Login(NewDevice());
    auto catalog = server_->Get("/v1/catalog", session.ticket);
    ASSERT_EQ(catalog.status, 200);
    int guns = 0;
    for (const auto& item : catalog.body["catalog"]) {
        if (item["itemClass"] == "gun") {
            ++guns;
            // customData is JSON text inside a JSON string, so it has to be parsed a second time.
            const auto custom = json::parse(item["customData"].get<std::string>());
            EXPECT_TRUE(custom["power"].is_string());
            EXPECT_TRUE(custom["name"].contains("ja"));
        }
    }
    EXPECT_EQ(guns, 6);
    auto store = server_->Get("/v1/stores/default", session.ticket);
    EXPECT_EQ(store.status, 200);
    EXPECT_EQ(server_->Get("/v1/stores/nothing", session.ticket).body["code"], 1047);
    auto news = server_->Get("/v1/title/news", session.ticket);
    EXPECT_GE(news.body["news"].size(), 2u);
    auto time = server_->Get("/v1/time", session.ticket);
    EXPECT_NEAR(time.body["unixTime"].get<double>(), static_cast<double>(BackendProcess::Now()), 5);

    auto event = server_->Post("/v1/events",
                               {{"eventName", "init_player_error"}, {"body", {{"error", "x_y"}}}},
                               session.ticket);
    EXPECT_EQ(event.body["recorded"], 1);
    // An event without a name is refused.
    EXPECT_EQ(server_->Post("/v1/events", {{"body", 1}}, session.ticket).body["code"], 1000);
    EXPECT_EQ(server_->Post("/v1/push/android", {{"deviceToken", "tok"}}, session.ticket).status,
              200);
    auto stored = OpenStore();
    ASSERT_TRUE(stored);
    // The result has two layers: the outer one tells whether the read worked, the inner one
    // whether a token is stored. That is why it is dereferenced twice below.
    auto token = stored->Read(
        [&](StoreTransaction& tx) { return tx.GetPushToken(session.playerId, "android"); });
    ASSERT_TRUE(token && token->has_value());
    EXPECT_EQ(**token, "tok");
    auto events =
        stored->Read([&](StoreTransaction& tx) { return tx.GetPlayerEvents(session.playerId); });
    ASSERT_TRUE(events);
    ASSERT_FALSE(events->empty());
    // The last event is still the valid one, so the refused event sent after it was not stored.
    EXPECT_EQ(events->back().name, "init_player_error");

    // Health and metrics are requested without a ticket. The metrics answer is plain text, which
    // the body holds as a string.
    EXPECT_EQ(server_->Get("/healthz").status, 200);
    auto metrics = server_->Get("/metrics");
    EXPECT_NE(
        metrics.body.get<std::string>().find("zephurra_backend_requests_total{route=\"catalog\"}"),
        std::string::npos);
}

TEST(BackendSessionLifetimeTest, ExpiredTicketIsNotAuthenticated) {
    BackendProcess server({"--ticket-lifetime", "2"});
    ASSERT_TRUE(server.Running());
    Session session = server.Login("expiring-device");
    EXPECT_EQ(server.Get("/v1/player/inventory", session.ticket).status, 200);
    // Waits more than a full second past the two-second lifetime, so that rounding to whole
    // seconds cannot keep the ticket alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    auto answer = server.Get("/v1/player/inventory", session.ticket);
    EXPECT_EQ(answer.body["code"], 1074);
    EXPECT_EQ(server.Post("/v1/scripts/LoginBonus", json::object(), session.ticket).body["code"],
              1074);
}

TEST(BackendRateLimitTest, APlayerOverItsAllowanceGets429) {
    BackendProcess server({"--rate-player", "1", "--burst-player", "3"});
    ASSERT_TRUE(server.Running());
    Session session = server.Login("busy-device");
    // Scripts take the player's allowance inside their transaction, other routes before.
    int limited = 0;
    // Requests alternate between an ordinary route and a script, three of each. If the two kinds
    // had separate allowances of three, none would be limited. With a shared one, three of six
    // pass, and the check for at least two leaves room for one refill during the run.
    for (int i = 0; i < 6; ++i) {
        auto answer = i % 2 == 0 ? server.Get("/v1/time", session.ticket)
                                 : server.Post("/v1/scripts/CountUpDisconnect", json::object(),
                                               session.ticket);
        if (answer.status == 429) {
            ++limited;
            EXPECT_EQ(answer.body["error"], "TooManyRequests");
        }
    }
    EXPECT_GE(limited, 2);
    // Another player is not affected.
    EXPECT_EQ(server.Get("/v1/time", server.Login("calm-device").ticket).status, 200);
}

}  // namespace
}  // namespace backend::testing

namespace backend::testing {
namespace {

TEST(BackendRateLimitTest, AnAddressOverItsAllowanceGets429BeforeSignIn) {
    // Each sign-in below uses a different device ID, so only the common address can link them.
    // With a burst of three, three of the six should be refused; asking for two allows for one
    // refill.
    BackendProcess server({"--rate-address", "1", "--burst-address", "3"});
    ASSERT_TRUE(server.Running());
    int limited = 0;
    for (int i = 0; i < 6; ++i)
        limited +=
            server.Post("/v1/login/device", {{"deviceId", "flood-" + std::to_string(i)}}).status ==
            429;
    EXPECT_GE(limited, 2);
}

}  // namespace
}  // namespace backend::testing
