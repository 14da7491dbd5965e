/*
 * Decides whether a text contains a banned word. The text is first normalised, so that case and
 * common separators do not hide a word, then turned into UTF-32, where one index is one code
 * point. It is searched for each listed word in list order and finally compared as a whole with
 * the whole-text list. The lists live in one process-wide slot that the first query fills from the
 * default file and Load replaces.
 */
#include "game/common/WordChecker.h"

#include "engine/core/Log.h"
#include "game/common/AssetDirectory.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>

namespace zephurra {
namespace {

struct Entry {
    std::u32string text;
    bool special = false;
};

struct Lists {
    std::vector<Entry> words;
    std::vector<std::u32string> wholeTexts;
};

std::u32string ToUtf32(const icu::UnicodeString& text) {
    std::u32string out;
    out.reserve(static_cast<std::size_t>(text.length()));
    // A surrogate pair is read as one code point and moves the index by 2, so the result may be
    // shorter than the length reserved above.
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

std::u32string ToUtf32(const std::string& utf8) {
    return ToUtf32(icu::UnicodeString::fromUTF8(utf8));
}

// Drops the separators after lower-casing, so "A-b C." becomes "abc". List entries do not pass
// through here and have to be written in that form already to match.
icu::UnicodeString NormalizeUnicode(const std::string& text) {
    icu::UnicodeString value = icu::UnicodeString::fromUTF8(text);
    value.toLower(icu::Locale::getDefault());
    icu::UnicodeString out;
    for (int32_t i = 0; i < value.length(); ++i) {
        // Working on single UTF-16 units splits nothing, because each dropped character is one
        // unit and no surrogate equals it.
        const UChar unit = value.charAt(i);
        if (unit == u' ' || unit == u'\u3000' || unit == u'.' || unit == u',' || unit == u'_' ||
            unit == u'-' || unit == u'/')
            continue;
        out.append(unit);
    }
    return out;
}

std::optional<Lists> Parse(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream content;
    content << in.rdbuf();
    const auto json = nlohmann::json::parse(content.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        *error = file.string() + " is not a JSON object";
        return std::nullopt;
    }
    // Gives nothing when the array is absent or holds even one non-string, so a partly readable
    // list rejects the whole file instead of losing entries quietly.
    const auto strings = [&](const char* name) -> std::optional<std::vector<std::string>> {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_array())
            return std::nullopt;
        std::vector<std::string> out;
        for (const auto& item : *it) {
            if (!item.is_string())
                return std::nullopt;
            out.push_back(item.get<std::string>());
        }
        return out;
    };
    const auto words = strings("words");
    const auto wholeTexts = strings("wholeTexts");
    const auto special = strings("special");
    if (!words || !wholeTexts || !special) {
        *error = file.string() + " needs the string arrays \"words\", \"wholeTexts\", \"special\"";
        return std::nullopt;
    }
    Lists lists;
    for (const auto& word : *words) {
        // An empty entry occurs in every text and would ban them all.
        if (word.empty())
            continue;
        Entry entry{ToUtf32(word), false};
        for (const auto& form : *special)
            entry.special = entry.special || form == word;
        lists.words.push_back(std::move(entry));
    }
    // A special form left out of "words" is still checked, after all the others.
    for (const auto& form : *special) {
        const std::u32string text = ToUtf32(form);
        bool listed = false;
        for (const auto& entry : lists.words)
            listed = listed || entry.text == text;
        if (!listed && !text.empty())
            lists.words.push_back({text, true});
    }
    for (const auto& text : *wholeTexts)
        lists.wholeTexts.push_back(ToUtf32(text));
    return lists;
}

// An empty optional means not read yet, unlike loaded lists without entries, which LoadedLists
// does not read again.
std::optional<Lists>& CurrentLists() {
    static std::optional<Lists> lists;
    return lists;
}

const Lists& LoadedLists() {
    if (!CurrentLists()) {
        std::string error;
        CurrentLists() = Parse(WordChecker::DefaultFile(), &error);
        if (!CurrentLists()) {
            engine::Log::Errorf("WordChecker: {}; no word is banned", error);
            // Stores empty lists so that the failed read is not repeated, and logged, on every
            // later query.
            CurrentLists().emplace();
        }
    }
    return *CurrentLists();
}

bool Matches(const std::u32string& text, std::size_t at, std::u32string_view word) {
    // The length test comes first: a word running past the end is refused, and substr is not
    // called with a start beyond the text.
    return at + word.size() <= text.size() &&
           std::u32string_view(text).substr(at, word.size()) == word;
}

// The special word is excused after pachinko's first syllable and inside two harmless words.
bool Excused(const std::u32string& text, std::size_t position) {
    // Needs position to be at least 1, which hasBadWord tests before calling. The harmless words
    // are compared from one character before the find, so they count only when the find begins at
    // their second character.
    const std::size_t before = position - 1;
    if (text[before] == U'ぱ' || text[before] == U'パ')
        return true;
    return Matches(text, before, U"かちんこちん") || Matches(text, before, U"カチンコチン") ||
           Matches(text, before, U"ガチンコ");
}

}  // namespace

bool WordChecker::hasBadWord(const std::string& w) {
    const Lists& lists = LoadedLists();
    const std::u32string text = ToUtf32(NormalizeUnicode(w));
    for (const Entry& entry : lists.words) {
        const std::size_t position = text.find(entry.text);
        if (position == std::u32string::npos)
            continue;
        // Only the first occurrence is judged: a later one after an excused one goes unseen.
        if (!entry.special || position == 0 || !Excused(text, position))
            return true;
    }
    for (const auto& whole : lists.wholeTexts) {
        if (text == whole)
            return true;
    }
    return false;
}

bool WordChecker::Load(const std::filesystem::path& file) {
    std::string error;
    auto lists = Parse(file, &error);
    if (!lists) {
        engine::Log::Errorf("WordChecker: {}; no word is banned", error);
        CurrentLists().emplace();
        return false;
    }
    CurrentLists() = std::move(lists);
    return true;
}

std::filesystem::path WordChecker::DefaultFile() {
    return AssetDirectory::Get() / "wordfilter" / "words.json";
}

std::string WordChecker::Normalize(const std::string& text) {
    std::string out;
    NormalizeUnicode(text).toUTF8String(out);
    return out;
}

std::size_t WordChecker::WordCount() {
    // Counts the special forms that Parse added too, but not the whole texts; reads the default
    // file first if nothing is loaded.
    return LoadedLists().words.size();
}

}  // namespace zephurra
