/*
 * Finds the device language from a pinned override or, without one, from the locale variables. Get
 * picks the first variable that has a value and FromLocaleName cuts it into a language and a
 * remainder; Chinese goes on to ChineseFor, other codes to a table. The override is process-wide
 * state shared by Get and SetOverride, with no locking.
 */
#include "platform/DeviceLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace platform {
namespace {

// A function-local static is built on first use, so the override can be set even during static
// initialisation elsewhere.
std::optional<SystemLanguage>& Override() {
    static std::optional<SystemLanguage> value;
    return value;
}

// Taking unsigned char matters: std::tolower is undefined for negative values, which a plain char
// may hold.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

using L = SystemLanguage;

// ISO 639 codes (and the older aliases glibc still accepts) of every language the platform names.
constexpr std::pair<std::string_view, SystemLanguage> kLanguages[] = {
    {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},
    {"be", L::Belarusian},    {"bg", L::Bulgarian},     {"ca", L::Catalan},
    {"cs", L::Czech},         {"da", L::Danish},        {"nl", L::Dutch},
    {"en", L::English},       {"et", L::Estonian},      {"fo", L::Faroese},
    {"fi", L::Finnish},       {"fr", L::French},        {"de", L::German},
    {"el", L::Greek},         {"he", L::Hebrew},        {"iw", L::Hebrew},
    {"hu", L::Hungarian},     {"is", L::Icelandic},     {"id", L::Indonesian},
    {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
    {"ko", L::Korean},        {"lv", L::Latvian},       {"lt", L::Lithuanian},
    {"nb", L::Norwegian},     {"nn", L::Norwegian},     {"no", L::Norwegian},
    {"pl", L::Polish},        {"pt", L::Portuguese},    {"ro", L::Romanian},
    {"ru", L::Russian},       {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian},
    {"bs", L::SerboCroatian}, {"sh", L::SerboCroatian}, {"sk", L::Slovak},
    {"sl", L::Slovenian},     {"es", L::Spanish},       {"sv", L::Swedish},
    {"th", L::Thai},          {"tr", L::Turkish},       {"uk", L::Ukrainian},
    {"vi", L::Vietnamese},
};

// Expects the lowercase text after the first separator. "zh-Hant-HK" arrives as "hant-hk" and
// matches by script; "zh_TW" arrives as "tw", and regions must match in full.
SystemLanguage ChineseFor(std::string_view rest) {
    // Script subtags win over regions; without either the platform only knows "Chinese".
    if (rest.find("hant") != std::string_view::npos)
        return L::ChineseTraditional;
    if (rest.find("hans") != std::string_view::npos)
        return L::ChineseSimplified;
    for (std::string_view region : {"tw", "hk", "mo"}) {
        if (rest == region)
            return L::ChineseTraditional;
    }
    for (std::string_view region : {"cn", "sg"}) {
        if (rest == region)
            return L::ChineseSimplified;
    }
    return L::Chinese;
}

}  // namespace

SystemLanguage DeviceLanguage::Get() {
    if (Override())
        return *Override();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides even if its language is unknown: LC_ALL=C gives
        // Unknown although LANG may name a language.
        if (value != nullptr && *value != '\0')
            return FromLocaleName(value);
    }
    return SystemLanguage::Unknown;
}

void DeviceLanguage::SetOverride(std::optional<SystemLanguage> language) {
    Override() = language;
}

SystemLanguage DeviceLanguage::FromLocaleName(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a BCP 47 tag with '-'.
    const auto end = locale.find_first_of(".@");
    // "ja_JP.UTF-8" is cut to "ja_JP" and lowered to "ja_jp", which gives language "ja" and rest
    // "jp". Without a codeset or modifier, end is npos and the whole name stays.
    std::string name = Lower(locale.substr(0, end));
    const auto sep = name.find_first_of("_-");
    const std::string language = name.substr(0, sep);
    // The check is needed because npos + 1 wraps to 0, and the whole name would become the rest.
    const std::string rest = sep == std::string::npos ? std::string() : name.substr(sep + 1);
    if (language == "zh")
        return ChineseFor(rest);
    for (const auto& [code, value] : kLanguages) {
        if (code == language)
            return value;
    }
    return SystemLanguage::Unknown;
}

}  // namespace platform
