#pragma once
// Screens display names and waiting-room chat for banned words. The lists are product data in
// assets/wordfilter/words.json, read once on first use: banned substrings in order ("words"),
// banned whole texts ("wholeTexts"), and the word that also ends harmless Japanese words such
// as pachinko ("special": its hiragana and katakana forms; entries of "words" equal to one of
// them follow the exception rule, and a form missing from "words" is checked last).

#include <filesystem>
#include <string>
#include <vector>

namespace zephurra {

class WordChecker {
  public:
    static bool hasBadWord(const std::string& w);

    // Replaces the lists with the ones in this file. A missing or malformed file is logged and
    // leaves the lists empty (every text is then clean); the result says whether it loaded.
    static bool Load(const std::filesystem::path& file);
    // assets/wordfilter/words.json under the asset folder.
    static std::filesystem::path DefaultFile();

    // Lower-cased by the current locale, with " ", U+3000, ".", ",", "_", "-" and "/" removed;
    // UTF-8 in and out.
    static std::string Normalize(const std::string& text);

    static std::size_t WordCount();
};

}  // namespace zephurra
