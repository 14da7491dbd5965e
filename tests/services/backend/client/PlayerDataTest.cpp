/*
 * Signs in with new devices and checks what the server stores and returns for names, language,
 * title content, events and push registration. Most checks pair an accepted call with a refused
 * one and compare the numeric error code, so a change to a code on the server breaks them. Where a
 * value is written, it is also read back through the profile, which shows that the write reached
 * storage and was not just echoed.
 */
#include "ClientFixture.h"

#include <algorithm>

namespace backend::testing {
namespace {

using BackendClientPlayerDataTest = ClientFixture;

TEST_F(BackendClientPlayerDataTest, DisplayNameIsStoredVerbatimAndUniqueIgnoringCase) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    // The quote, semicolon and dashes would be altered or cause an error if the name were escaped
    // wrongly on its way to storage. The modulo limits the suffix to five digits, so the name has
    // at most 11 characters, and it varies between runs.
    const std::string name = "O'C;--" + std::to_string(Now() % 100000);
    auto set = Await<std::string>(
        [&](auto callback) { client_->UpdateDisplayName(name, std::move(callback)); });
    ASSERT_TRUE(set.ok()) << set.error().report;
    EXPECT_EQ(*set, name);
    // The answer to the update could be a plain echo, so the name is read again from the profile.
    auto profile =
        Await<PlayerProfile>([&](auto callback) { client_->GetProfile(std::move(callback)); });
    ASSERT_TRUE(profile.ok()) << profile.error().report;
    EXPECT_EQ(profile->displayName.value_or(""), name);

    // The name has to be claimed by a second account, since the first one already holds it.
    auto other = MakeClient(server_->BaseUrl());
    ASSERT_TRUE(Login(*other, NewDevice()).ok());
    std::string shouted = name;
    std::transform(shouted.begin(), shouted.end(), shouted.begin(), ::toupper);
    auto taken = Await<std::string>(
        [&](auto callback) { other->UpdateDisplayName(shouted, std::move(callback)); });
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code, 1058);
    EXPECT_EQ(taken.error().message, "Name not available");

    // Two characters are too few. The code differs from the one for a taken name, so a caller can
    // tell the two refusals apart.
    auto tooShort = Await<std::string>(
        [&](auto callback) { other->UpdateDisplayName("ab", std::move(callback)); });
    ASSERT_FALSE(tooShort.ok());
    EXPECT_EQ(tooShort.error().code, 1000);
}

TEST_F(BackendClientPlayerDataTest, LanguageUpdateChecksTheProfileVersion) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    auto profile =
        Await<PlayerProfile>([&](auto callback) { client_->GetProfile(std::move(callback)); });
    ASSERT_TRUE(profile.ok()) << profile.error().report;
    // This version is kept for both updates below: it is current for the first and out of date for
    // the second.
    const std::int32_t version = profile->version;

    auto set = Await<std::int32_t>(
        [&](auto callback) { client_->SetProfileLanguage("ja", version, std::move(callback)); });
    ASSERT_TRUE(set.ok()) << set.error().report;
    EXPECT_GT(*set, version);
    // The accepted update has raised the version, so sending the old number again must be refused;
    // otherwise a client with an outdated profile could overwrite a newer change.
    auto stale = Await<std::int32_t>(
        [&](auto callback) { client_->SetProfileLanguage("en", version, std::move(callback)); });
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().code, 1139);

    auto after =
        Await<PlayerProfile>([&](auto callback) { client_->GetProfile(std::move(callback)); });
    ASSERT_TRUE(after.ok());
    // The refused "en" must leave no trace: the language is still "ja" and the version is the one
    // returned by the accepted update.
    EXPECT_EQ(after->language, "ja");
    EXPECT_EQ(after->version, *set);
}

TEST_F(BackendClientPlayerDataTest, TitleContentAndTimeAreTyped) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    auto news = Await<std::vector<TitleNewsItem>>(
        [&](auto callback) { client_->GetTitleNews(2u, std::move(callback)); });
    ASSERT_TRUE(news.ok()) << news.error().report;
    ASSERT_FALSE(news->empty());
    // The 2 in the request is an upper limit, so a single news item passes as well.
    EXPECT_LE(news->size(), 2u);
    EXPECT_FALSE(news->front().title.empty());

    auto catalog = Await<std::vector<CatalogItem>>(
        [&](auto callback) { client_->GetCatalogItems(std::move(callback)); });
    ASSERT_TRUE(catalog.ok()) << catalog.error().report;
    // Gives an iterator into the catalog, or end() when no item has the id. Each ASSERT_NE below
    // therefore has to come before the line that dereferences the result.
    const auto find = [&](const std::string& id) {
        return std::find_if(catalog->begin(), catalog->end(),
                            [&](const CatalogItem& item) { return item.itemId == id; });
    };
    ASSERT_NE(find("gun1"), catalog->end());
    EXPECT_TRUE(find("gun1")->customData);
    ASSERT_NE(find("gold600"), catalog->end());
    EXPECT_TRUE(find("gold600")->bundle);

    // An unknown store is an error rather than an empty list of items.
    auto unknown = Await<StoreResult>(
        [&](auto callback) { client_->GetStoreItems("nostore", std::move(callback)); });
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().code, 1047);

    auto time = Await<ServerTime>([&](auto callback) { client_->GetTime(std::move(callback)); });
    ASSERT_TRUE(time.ok()) << time.error().report;
    // The two clocks are read at different moments and may belong to different machines, so a
    // minute of difference is allowed. EXPECT_NEAR works on doubles, hence the casts.
    EXPECT_NEAR(static_cast<double>(time->unixTime), static_cast<double>(Now()), 60.0);
    // The final Z marks the text as UTC.
    EXPECT_EQ(time->time.back(), 'Z');
}

TEST_F(BackendClientPlayerDataTest, EventsAndPushRegistration) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    auto one = Await<std::int32_t>([&](auto callback) {
        client_->WritePlayerEvent({"get_catalog_error", {{"error", "offline"}}},
                                  std::move(callback));
    });
    ASSERT_TRUE(one.ok()) << one.error().report;
    // The answer is the number of events accepted: 1 here, and 3 for the batch below.
    EXPECT_EQ(*one, 1);
    auto three = Await<std::int32_t>([&](auto callback) {
        client_->WritePlayerEvents({{"a_error", {}}, {"b_error", {}}, {"c_error", {}}},
                                   std::move(callback));
    });
    ASSERT_TRUE(three.ok()) << three.error().report;
    EXPECT_EQ(*three, 3);
    // An empty batch is refused as a bad request instead of being answered with a count of 0.
    auto none = Await<std::int32_t>(
        [&](auto callback) { client_->WritePlayerEvents({}, std::move(callback)); });
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().code, 1000);

    auto push = Await<Accepted>(
        [&](auto callback) { client_->RegisterAndroidPush("push-token-1", std::move(callback)); });
    EXPECT_TRUE(push.ok()) << push.error().report;
    // An empty token gets the same code as the empty batch of events.
    auto empty = Await<Accepted>(
        [&](auto callback) { client_->RegisterAndroidPush("", std::move(callback)); });
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, 1000);
}

}  // namespace
}  // namespace backend::testing
