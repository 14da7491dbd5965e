#pragma once
// Fixed texts in the player's language ("ja" shows Japanese, anything else English), texts
// carried as per-language JSON objects, and the device's language code.

#include "game/common/TextType.h"
#include "platform/SystemLanguage.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace zephurra {

class LanguageHelper {
  public:
    // Element 0 is the Japanese text, element 1 the English one; entry i is TextType i.
    using TextPair = std::array<std::string, 2>;
    static const std::vector<TextPair>& Texts();

    static const std::string& GetText(TextType textType);

    // The member for the current language, else "en", else empty; null or a non-object is empty.
    static std::string GetTextFromJsonObject(const nlohmann::json& json);

    // The code of the device's system language ("ja", "zh-Hans", ...; "en" when unknown).
    static std::string GetLanguageCode();
    static std::string GetLanguageCode(platform::SystemLanguage language);

    // The text with its "{0}", "{1}" placeholders filled. A text that does not format with the
    // given arguments is logged and returned as it stands.
    template <typename... Args>
    static std::string Format(TextType textType, const Args&... args) {
        return VFormat(textType, fmt::make_format_args(args...));
    }

  private:
    static std::string VFormat(TextType textType, fmt::format_args args);
};

}  // namespace zephurra
