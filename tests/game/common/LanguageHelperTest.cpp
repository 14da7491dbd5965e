/*
 * Checks how a text is chosen and formatted for the player's language. Each test starts a run with
 * a save store and an overridden device language, then asks LanguageHelper for texts, which come
 * from a two-column table indexed by TextType or from a JSON object with one key per language. A
 * stored language code decides first and the device language only when none is stored. Store and
 * override are shared static state, so a test changes language by starting another run.
 */
#include "game/common/LanguageHelper.h"

#include "engine/core/Log.h"
#include "game/storage/LocalDataManager.h"
#include "platform/DeviceLanguage.h"
#include "platform/MemorySaveStore.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceLanguage;
using platform::SystemLanguage;
using zephurra::LanguageHelper;
using zephurra::LocalDataManager;
using zephurra::TextType;

// A fresh run on a device with this system language and, optionally, a stored choice.
class LanguageHelperTest : public ::testing::Test {
  protected:
    void StartRun(SystemLanguage device, std::optional<std::string> stored = std::nullopt) {
        // A new store on each call drops what an earlier run in the same test wrote, so a test can
        // call this several times. Without a stored value the "language" key stays absent, which
        // is the first-run case.
        auto store = std::make_shared<platform::MemorySaveStore>();
        if (stored)
            store->SetString("language", *stored);
        LocalDataManager::AttachStore(store);
        DeviceLanguage::SetOverride(device);
    }
    // Only a starting point, so that no test depends on the language of the machine it runs on.
    // Tests that need another language call StartRun again.
    void SetUp() override { StartRun(SystemLanguage::English); }
    // The override is static and outlives the fixture, so it is cleared for the tests that follow.
    void TearDown() override { DeviceLanguage::SetOverride(std::nullopt); }
};

// The enum value is the row number in the table, so a row added, lost or moved shifts the texts
// behind it. The samples are spread from the first entry to the last to catch such a shift, and
// the size is asserted first because the lookups below index without a bounds check.
TEST_F(LanguageHelperTest, TableHasEveryEntryInEnumOrder) {
    ASSERT_EQ(LanguageHelper::Texts().size(), 144u);
    ASSERT_EQ(zephurra::kTextTypeCount, 144);
    const std::pair<TextType, const char*> english[] = {
        {TextType::Loading, "Loading"},
        {TextType::SettingBack, "Back"},
        {TextType::HomeLeaderboad, "Leaderboads"},
        {TextType::HomeRewards, "Rewards"},
        {TextType::Retry, "Retry"},
        {TextType::Instruction11, "Now, let's start by playing a real match!"},
        {TextType::GameChat, "Chat"},
        {TextType::RankingScore, "Score"},
        {TextType::CustomizeAlreadyInUse, "This name is already in use."},
        {TextType::ShopSkinBox, "Skin Box"},
        {TextType::ShopPurchaseButton, "Purchase"},
    };
    // Column 1 is the English text, column 0 the Japanese one.
    for (const auto& [type, text] : english)
        EXPECT_EQ(LanguageHelper::Texts()[static_cast<std::size_t>(type)][1], text)
            << static_cast<int>(type);
    // Pins two numbers as well as texts: 143 is the last row of 144, so nothing may be appended to
    // the enum without changing this test and the table together.
    EXPECT_EQ(static_cast<int>(TextType::GmeDefeatedBy), 72);
    EXPECT_EQ(static_cast<int>(TextType::ShopPurchaseButton), 143);
}

// The strings are spelled as UTF-8 bytes because several characters look alike in an editor: the
// tilde is EF BD 9E in PasswordLength but E3 80 9C in CustomizeBetween3and12. The literals are
// split after some escapes because a hex escape takes every hex digit that follows, so "\x80"
// directly before "Deaths" would swallow the D.
TEST_F(LanguageHelperTest, EntriesKeepTheirExactBytes) {
    // Ideographic spaces, full-width and wave-dash tildes, line breaks and placeholders.
    const struct {
        TextType type;
        // Null where only the English column is compared.
        const char* japanese;
        const char* english;
    } cases[] = {
        {TextType::ResultKDA,
         "\xE3\x82\xAD\xE3\x83\xAB\xE3\x80\x80\xE3\x80\x80\xE3\x83\x87\xE3\x82\xB9\xE3\x80\x80\xE3"
         "\x82\xA2\xE3\x82\xB7\xE3\x82\xB9\xE3\x83\x88",
         "Kills\xE3\x80\x80"
         "Deaths\xE3\x80\x80"
         "Assists"},
        {TextType::ResultKDC,
         "\xE3\x82\xAD\xE3\x83\xAB\xE3\x80\x80\xE3\x80\x80\xE3\x83\x87\xE3\x82\xB9\xE3\x80\x80\xE3"
         "\x80\x80\xE7\xBC\xB6",
         "Kills\xE3\x80\x80"
         "Deaths\xE3\x80\x80"
         "Cans"},
        {TextType::GmeDefeatedBy,
         "{0}\xE3\x81\xAB\n\xE5\x80\x92\xE3\x81\x95\xE3\x82\x8C\xE3\x81\x9F!"
         "\n\xE5\xBE\xA9\xE6\xB4\xBB\xE3\x81\xBE\xE3\x81\xA7\xE3\x81\x82\xE3\x81\xA8.. "
         "{1}\xE7\xA7\x92",
         "You were defeated\nby {0}!\nReviving in {1}s"},
        {TextType::PasswordLength,
         "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x93\xE3\x81\xA8\xE3\x81\xB0\xE3\x81\xAF"
         "3\xEF\xBD\x9E"
         "12\xE6\x96\x87\xE5\xAD\x97\xE3\x81\xAB\n\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0"
         "\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
         "A password must be \nbetween 3 and 12 letters."},
        {TextType::CustomizeBetween3and12,
         "3\xE3\x80\x9C"
         "12\xE6\x96\x87\xE5\xAD\x97\xE3\x81\xBE\xE3\x81\xA7",
         "between 3 and 12 letters."},
        {TextType::ShopRestrictionMessage, nullptr,
         "You can purchase this item\n when you're at Lv. {0}. \n<size=22>Once you buy gold, all "
         "items will be unlocked.</size>"},
        {TextType::LobbyWaiting, nullptr, "Waiting for players.\n<color=orange>{0}/{1}</color>"},
    };
    for (const auto& entry : cases) {
        const auto& pair = LanguageHelper::Texts()[static_cast<std::size_t>(entry.type)];
        if (entry.japanese != nullptr) {
            EXPECT_EQ(pair[0], entry.japanese) << static_cast<int>(entry.type);
        }
        EXPECT_EQ(pair[1], entry.english) << static_cast<int>(entry.type);
    }
}

// Of the device languages listed here only Japanese gets Japanese texts; the others, Unknown
// included, get English.
TEST_F(LanguageHelperTest, DeviceLanguageChoosesTheTextsOnAFirstRun) {
    const std::pair<SystemLanguage, const char*> cases[] = {
        {SystemLanguage::Japanese, "読み込み中"},
        {SystemLanguage::English, "Loading"},
        {SystemLanguage::Chinese, "Loading"},
        {SystemLanguage::ChineseSimplified, "Loading"},
        {SystemLanguage::ChineseTraditional, "Loading"},
        {SystemLanguage::Korean, "Loading"},
        {SystemLanguage::French, "Loading"},
        {SystemLanguage::Unknown, "Loading"},
    };
    for (const auto& [device, text] : cases) {
        // A fresh, empty store for each case, so nothing left by the previous device language can
        // decide the result.
        StartRun(device);
        EXPECT_EQ(LanguageHelper::GetText(TextType::Loading), text) << static_cast<int>(device);
    }
}

TEST_F(LanguageHelperTest, StoredChoiceWinsAndUnknownCodesReadAsEnglish) {
    StartRun(SystemLanguage::English, "ja");
    EXPECT_EQ(LanguageHelper::GetText(TextType::AdLoading), "準備中");
    EXPECT_EQ(LanguageHelper::GetText(TextType::Loading), "読み込み中");

    // The stored code has no texts of its own, so it reads as "en", even on a Japanese device: the
    // device language isn't consulted once a code is stored. heldLanguage() still returns the
    // stored code, so reading it as English doesn't overwrite the player's choice.
    StartRun(SystemLanguage::Japanese, "zh-Hans");
    EXPECT_EQ(LanguageHelper::GetText(TextType::Loading), "Loading");
    EXPECT_EQ(LanguageHelper::GetText(TextType::AdLoading), "Loading");
    EXPECT_EQ(LocalDataManager::language(), "en");
    EXPECT_EQ(LocalDataManager::heldLanguage(), "zh-Hans");

    // Switching in the settings view takes effect at once.
    LocalDataManager::language("ja");
    // No new run was started, so GetText has to read the current language on each call rather than
    // keep the one it found first.
    EXPECT_EQ(LanguageHelper::GetText(TextType::SettingBack), "もどる");
}

TEST_F(LanguageHelperTest, JsonTextFallsBackToEnglishThenEmpty) {
    const auto onlyEnglish = nlohmann::json::parse(R"({"en": "Cannon"})");
    const auto onlyJapanese = nlohmann::json::parse(R"({"ja": "大砲"})");
    const auto both = nlohmann::json::parse(R"({"ja": "大砲", "en": "Cannon"})");
    // Values that aren't strings: a number is turned into its text, a null into an empty one.
    const auto odd = nlohmann::json::parse(R"({"en": 5, "ja": null})");

    StartRun(SystemLanguage::English);
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(onlyEnglish), "Cannon");
    // The fallback goes one way only: a missing English text isn't replaced by the Japanese one.
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(onlyJapanese), "");
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(both), "Cannon");
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(nlohmann::json::object()), "");
    // A null value and a bare string aren't objects, so there is no key to look up; both give an
    // empty text instead of throwing.
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(nlohmann::json()), "");
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(nlohmann::json("en")), "");
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(odd), "5");

    StartRun(SystemLanguage::Japanese);
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(onlyEnglish), "Cannon");
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(onlyJapanese), "大砲");
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(both), "大砲");
    // The "ja" key exists, so its null counts as an empty text. Only an absent key falls back to
    // English, which would have given "5".
    EXPECT_EQ(LanguageHelper::GetTextFromJsonObject(odd), "");
}

TEST_F(LanguageHelperTest, LanguageCodeByPlatformNumber) {
    const char* expected[] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh-Hans", "cs",      "da",      "nl",      "en",
        "et", "fo", "fi", "fr", "de", "el", "he",      "hu",      "is",      "id",      "it",
        "ja", "ko", "lv", "lt", "nb", "pl", "pt",      "ro",      "ru",      "sr-Latn", "sk",
        "sl", "es", "sv", "th", "tr", "uk", "vi",      "zh-Hans", "zh-Hant",
    };
    // The array index is the enum's number, 0 to 41. Two numbers, 6 and 40, share the code
    // "zh-Hans", so a code can't be turned back into one number.
    for (int number = 0; number < 42; ++number)
        EXPECT_EQ(LanguageHelper::GetLanguageCode(static_cast<SystemLanguage>(number)),
                  expected[number])
            << number;
    // The first number past the table, larger ones and a negative one must all give "en" instead
    // of indexing outside it.
    for (int number : {42, 43, 1000, -1})
        EXPECT_EQ(LanguageHelper::GetLanguageCode(static_cast<SystemLanguage>(number)), "en");

    DeviceLanguage::SetOverride(SystemLanguage::SerboCroatian);
    // Without an argument the device language is used, here the overridden one.
    EXPECT_EQ(LanguageHelper::GetLanguageCode(), "sr-Latn");
}

TEST_F(LanguageHelperTest, FormatFillsPositionalPlaceholders) {
    // {0} and {1} are filled by position, and numbers and strings can be mixed.
    EXPECT_EQ(LanguageHelper::Format(TextType::ResultTodaysStats, 3, 5),
              "Today's stats: \n3 wins 5 loses.");
    EXPECT_EQ(LanguageHelper::Format(TextType::GmeDefeatedBy, "Tama", 4),
              "You were defeated\nby Tama!\nReviving in 4s");
    // The English text has no placeholder where the Japanese one has; the argument is unused.
    EXPECT_EQ(LanguageHelper::Format(TextType::MessageNewVersion, "1.2.0"),
              LanguageHelper::GetText(TextType::MessageNewVersion));

    StartRun(SystemLanguage::Japanese);
    EXPECT_EQ(LanguageHelper::Format(TextType::LobbyWaiting, 2, 6),
              "参加者を待っています\n<color=orange>2/6</color>");
    EXPECT_EQ(
        LanguageHelper::Format(TextType::MessageNewVersion, "1.2.0"),
        "アプリの新バージョン\n1.2.0 があります。\n\nストアでアップデートを\n行ってください。");

    // Too few arguments: logged, and the text comes back unformatted instead of throwing.
    engine::LogCapture log;
    EXPECT_EQ(LanguageHelper::Format(TextType::LobbyWaiting, 2),
              LanguageHelper::GetText(TextType::LobbyWaiting));
    // The text needs {0} and {1} but got only the 2, so the whole text stays as it is, without {0}
    // being filled.
    EXPECT_TRUE(log.Contains("does not format"));
}

}  // namespace
