/*
 * Checks the filter for banned words: how text is normalised, which matches count, which harmless
 * words are excused and how the list file is read. The loaded list is static state shared by all
 * tests, so a test that loads its own list would affect the next one; the fixture loads the
 * default list again after each test. The verdict tests run on that default list, the tests of the
 * file rules on small temporary ones.
 */
#include "game/common/WordChecker.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using zephurra::WordChecker;

class WordCheckerTest : public ::testing::Test {
  protected:
    void TearDown() override { WordChecker::Load(WordChecker::DefaultFile()); }

    // Call it at most once per test, since dir_ remembers a single directory for removal. mkdtemp
    // writes the final name into the pattern, which therefore has to be a modifiable string. The
    // temporary stream closes at the end of its statement, so the content is on disk before the
    // path is returned.
    std::filesystem::path WriteList(const std::string& content) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zephurra-words-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        const auto file = dir_ / "words.json";
        std::ofstream(file) << content;
        return file;
    }
    ~WordCheckerTest() override {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

  private:
    std::filesystem::path dir_;
};

void ExpectVerdicts(const std::vector<std::pair<std::string, bool>>& cases) {
    for (const auto& [text, banned] : cases)
        EXPECT_EQ(WordChecker::hasBadWord(text), banned) << text;
}

TEST_F(WordCheckerTest, ProductListIsLoaded) {
    EXPECT_TRUE(std::filesystem::exists(WordChecker::DefaultFile()));
    // A lower bound, so the list can grow without touching the test.
    EXPECT_GE(WordChecker::WordCount(), 250u);
}

TEST_F(WordCheckerTest, SpacingPunctuationAndCaseDoNotHideAWord) {
    ExpectVerdicts({
        {"fuck", true},
        {"F u.c-k", true},
        {"f_u/c,k", true},
        {"FUCK off", true},
        {"ＦＵＣＫ", true},  // full-width capitals fold to the full-width entry
        {"ｆ ｕ ｃ ｋ", true},
        {"死　ね", true},
        {"ば-か-や-ろ-う", true},
        {"おまえは↓ばか", true},
        {"", false},
        {" . , _ - / ", false},
        {"Tama", false},
        {"ねこ戦車", false},
    });
}

// These words contain a short insult by chance: バカンス begins with バカ and シネマ with シネ. A plain
// substring search for the insult would ban them.
TEST_F(WordCheckerTest, HarmlessWordsAroundShortInsultsStayClean) {
    ExpectVerdicts({
        {"カスタマイズ", false},
        {"バカンス", false},
        {"シネマ", false},
        {"ばかり", false},
        {"はげしい", false},
        {"ところすごい", false},
    });
}

TEST_F(WordCheckerTest, SpecialWordIsExcusedOnlyInsideTheHarmlessWords) {
    ExpectVerdicts({
        {"ぱちんこ", false},
        {"パチンコ", false},
        {"パチンコ屋", false},
        {"ガチンコ", false},
        {"ガチンコ勝負", false},
        {"かちんこちん", false},
        {"カチンコチン", false},
        {"ぱ ちんこ", false},
        // At the very start there is nothing to excuse it.
        {"ちんこ", true},
        {"チンコ", true},
        {"おちんこ", true},
        {"がちんこ", true},  // the harmless word is written in katakana only
        {"かちんこ", true},  // the six-character window runs past the end
        // Only the first occurrence is judged.
        {"ぱちんこちんこ", false},
        {"おちんこぱちんこ", true},
    });
}

// These entries must equal the whole normalised text. So ざ こ is caught once its space is gone,
// while ざこば passes.
TEST_F(WordCheckerTest, WholeTextsAreBannedOnlyAlone) {
    ExpectVerdicts({
        {"ざこ", true},
        {"ざ こ", true},
        {"雑魚", true},
        {"きえろ", true},
        {"ざこば", false},
        {"きえろよ", false},
    });
}

TEST_F(WordCheckerTest, NormalizeLowersAndStripsSeparators) {
    // Full-width letters are lowered but stay full-width, so ＡＢ becomes ａｂ and not ab. Half-width
    // katakana are left as they are.
    EXPECT_EQ(WordChecker::Normalize("ＡＢ　Ｃ.D-e_F/g,h i"), "ａｂｃdefghi");
    EXPECT_EQ(WordChecker::Normalize("ﾊﾞｶ ネコ"), "ﾊﾞｶネコ");
}

TEST_F(WordCheckerTest, MissingOrBrokenListBansNothingAndSaysSo) {
    {
        engine::LogCapture log;
        // A failed load leaves an empty list, not the one loaded before, so even words of the
        // default list pass afterwards.
        EXPECT_FALSE(WordChecker::Load("/nonexistent/words.json"));
        EXPECT_TRUE(log.Contains("cannot read /nonexistent/words.json"));
        EXPECT_EQ(WordChecker::WordCount(), 0u);
        EXPECT_FALSE(WordChecker::hasBadWord("fuck"));
        EXPECT_FALSE(WordChecker::hasBadWord("ざこ"));
    }
    {
        engine::LogCapture log;
        EXPECT_FALSE(WordChecker::Load(WriteList("{\"words\": [")));
        EXPECT_TRUE(log.Contains("is not a JSON object"));
        EXPECT_FALSE(WordChecker::hasBadWord("fuck"));
    }
    {
        engine::LogCapture log;
        // One number among the words is enough to reject the whole file.
        EXPECT_FALSE(WordChecker::Load(WriteList(R"({"words": ["a", 1], "wholeTexts": [],
                                                     "special": []})")));
        EXPECT_TRUE(log.Contains("needs the string arrays"));
    }
}

TEST_F(WordCheckerTest, ListFileRulesForEmptyAndUnlistedSpecialEntries) {
    // The count of 3 is ばか plus the two special forms; whole texts are not part of it. The entry x
    // also bans X, because the text is lowered before it is compared.
    ASSERT_TRUE(WordChecker::Load(WriteList(R"({
        "words": ["", "ばか"],
        "wholeTexts": ["x"],
        "special": ["ちんこ", "チンコ"]
    })")));
    // The empty entry is dropped (it would ban everything); both special forms are appended.
    EXPECT_EQ(WordChecker::WordCount(), 3u);
    ExpectVerdicts({
        {"hello", false},
        {"ばか", true},
        {"チンコ", true},
        {"パチンコ", false},
        {"X", true},
        {"xx", false},
    });
}

}  // namespace
